#include "print/pole_settings_model.h"

#include <cmath>

namespace vesk::print {

namespace {

int Truncated(double value) { return static_cast<int>(std::trunc(value)); }

}  // namespace

PoleSettingsModel::PoleSettingsModel(QrReportForm& form) : form_(form) {
  for (const QrElement* e : form_.Printables()) names_.push_back(e->Name());
  horizontal_ = form_.HorizontalScroll();
  vertical_ = form_.VerticalScroll();
  if (!names_.empty()) Choose(0);
}

void PoleSettingsModel::Choose(int index) {
  if (selected_ != nullptr) selected_->SetMarked(false);
  selected_ = nullptr;
  list_index_ = index >= 0 && index < static_cast<int>(names_.size()) ? index : -1;
  if (list_index_ < 0) return;
  selected_ = form_.FindComponent(names_[list_index_]);
  if (selected_ != nullptr) selected_->SetMarked(true);
}

int PoleSettingsModel::X() const { return selected_ ? selected_->Left() : 0; }
int PoleSettingsModel::Y() const { return selected_ ? selected_->Top() : 0; }

void PoleSettingsModel::SetX(double value) {
  if (selected_ != nullptr) selected_->SetLeft(Truncated(value));
}

void PoleSettingsModel::SetY(double value) {
  if (selected_ != nullptr) selected_->SetTop(Truncated(value));
}

void PoleSettingsModel::ScrollHorizontally(int position) {
  horizontal_.position = position;
  form_.SetHorizontalScroll(position);
}

void PoleSettingsModel::ScrollVertically(int position) {
  vertical_.position = position;
  form_.SetVerticalScroll(position);
  // A form without a vertical range has nothing to show beyond the first screen.
  if (vertical_.max > 0) frame_top_ = 100 + Truncated(position * 90.0 / vertical_.max);
}

void PoleSettingsModel::ShiftAll(double dx, double dy) {
  const int sx = Truncated(dx);
  const int sy = Truncated(dy);
  for (QrElement* e : form_.Printables()) {
    e->SetLeft(e->Left() + sx);
    e->SetTop(e->Top() + sy);
  }
}

void PoleSettingsModel::Save() { Close(Result::Ok); }
void PoleSettingsModel::Cancel() { Close(Result::Cancel); }

void PoleSettingsModel::RestoreDefaults() {
  restore_defaults_ = true;
  Close(Result::Ok);
}

void PoleSettingsModel::Close(Result result) {
  if (selected_ != nullptr) selected_->SetMarked(false);
  outcome_ = result;
}

}  // namespace vesk::print
