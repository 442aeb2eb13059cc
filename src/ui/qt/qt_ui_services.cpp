/*
 * Implements the UI services with Qt Widgets, and every entry point first checks GuiAvailable. Off
 * the GUI thread, or without a QApplication, a call goes to the headless defaults or to the base
 * class instead. Message boxes are built from MB_* flags and ID* answers: these map to QMessageBox
 * icons and standard buttons with fixed captions, and the pressed button maps back to its ID.
 * Dialogs are parented to MessageBoxOwner or OwnerWindow, which try the given main window, then a
 * visible QMainWindow, then the active window. The report designer runs non-modally inside a local
 * event loop that ends when it closes or is destroyed.
 */
#include "ui/qt/qt_ui_services.h"

#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QThread>

#include "report/fr3_document.h"
#include "ui/ui_controls.h"
#include "ui/ui_headless.h"
#include "report/install.h"
#include "ui/qt/install.h"
#include "ui/qt/arm_request_dialog.h"
#include "ui/qt/control_adapters.h"
#include "ui/qt/kladr_dialog.h"
#include "ui/qt/pole_settings_dialog.h"
#include "ui/qt/progress_view.h"
#include "ui/qt/report_designer.h"
#include "ui/qt/report_preview.h"
#include "ui/qt/webcam_dialog.h"

namespace vesk::qt {

namespace {

// Only the bits under MB_ICONMASK count. No icon, or any value outside the four cases, gives
// NoIcon.
QMessageBox::Icon IconOf(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONHAND:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    case MB_ICONEXCLAMATION:
      return QMessageBox::Warning;
    case MB_ICONASTERISK:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// Any answer not listed, IDOK among them, maps to Ok.
QMessageBox::StandardButton ButtonOf(int answer) {
  switch (answer) {
    case IDCANCEL:
      return QMessageBox::Cancel;
    case IDABORT:
      return QMessageBox::Abort;
    case IDRETRY:
      return QMessageBox::Retry;
    case IDIGNORE:
      return QMessageBox::Ignore;
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

// The captions the workstation's message boxes have, whatever translations
// the host loaded.
QString ButtonText(int answer) {
  switch (answer) {
    case IDCANCEL:
      return QStringLiteral("Отмена");
    case IDABORT:
      return QStringLiteral("Прервать");
    case IDRETRY:
      return QStringLiteral("Повторить");
    case IDIGNORE:
      return QStringLiteral("Пропустить");
    case IDYES:
      return QStringLiteral("Да");
    case IDNO:
      return QStringLiteral("Нет");
    default:
      return QStringLiteral("ОК");
  }
}

// Message texts carry CR LF line breaks; a plain-text box wants LF.
QString PlainText(const AnsiString& text) {
  // CR LF pairs are replaced first so each becomes a single LF; lone CRs left after that become LF
  // too, so "a\r\nb\rc" ends as "a\nb\nc".
  QString s = QString::fromStdString(text);
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

}  // namespace

// A null core instance makes qobject_cast yield null, and the && then skips instance()->thread().
// A QCoreApplication without widgets also counts as unavailable.
bool GuiAvailable() {
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr &&
         QThread::currentThread() == QCoreApplication::instance()->thread();
}

// main_window_ is a QPointer, so once that window is destroyed it reads as null and the lookups
// fall through to their other rules.
QtUiServices::QtUiServices(QWidget* mainWindow) : main_window_(mainWindow) {}

std::unique_ptr<vesk::ui::ProgressView> QtUiServices::CreateProgressView(const vesk::ui::ProgressWindow& window) {
  // Without a GUI no view is made, and the caller gets nullptr.
  if (!GuiAvailable()) return nullptr;
  return std::make_unique<QtProgressView>(window.Layout());
}

// Tries the top window of the given main window, then the first visible QMainWindow, then the
// active window unless it carries vesk_progress_window. Failing all of these it returns nullptr
// and the box has no parent.
QWidget* QtUiServices::MessageBoxOwner() const {
  if (main_window_) return main_window_->window();
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (qobject_cast<QMainWindow*>(w) != nullptr && w->isVisible()) return w;
  }
  QWidget* active = QApplication::activeWindow();
  if (active != nullptr && !active->property("vesk_progress_window").toBool()) return active;
  return nullptr;
}

int QtUiServices::ShowMessageBox(const vesk::ui::MessageBoxRequest& request) {
  if (!GuiAvailable()) return vesk::ui::DefaultHeadless().ShowMessageBox(request);

  // The answers the flags allow; they choose the buttons and map a click back to an ID.
  const std::vector<int> answers = vesk::ui::MessageBoxButtons(request.flags);
  QMessageBox box(MessageBoxOwner());
  box.setObjectName(QStringLiteral("vesk_message_box"));
  box.setIcon(IconOf(request.flags));
  box.setWindowTitle(QString::fromStdString(request.caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(PlainText(request.text));
  QMessageBox::StandardButtons buttons;
  for (int answer : answers) buttons |= ButtonOf(answer);
  box.setStandardButtons(buttons);
  // Runs after setStandardButtons, because box.button() only finds buttons that already exist.
  for (int answer : answers) box.button(ButtonOf(answer))->setText(ButtonText(answer));
  box.setDefaultButton(ButtonOf(vesk::ui::DefaultMessageBoxAnswer(request.flags)));
  // Either MB_TOPMOST or MB_SYSTEMMODAL keeps the box above other windows.
  if ((request.flags & (MB_TOPMOST | MB_SYSTEMMODAL)) != 0)
    box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  box.exec();

  // The first answer whose standard button matches the clicked one is returned.
  if (QAbstractButton* clicked = box.clickedButton()) {
    const QMessageBox::StandardButton pressed = box.standardButton(clicked);
    for (int answer : answers) {
      if (ButtonOf(answer) == pressed) return answer;
    }
  }
  return vesk::ui::CancellingMessageBoxAnswer(request.flags);  // closed without a button
}

void QtUiServices::ProcessPendingEvents() {
  if (GuiAvailable()) QCoreApplication::processEvents();
}

bool QtUiServices::SetClipboardText(std::u16string_view text) {
  if (!GuiAvailable()) return false;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (clipboard == nullptr) return false;
  // An empty view sets empty clipboard text; the result is false only without a GUI or a
  // clipboard.
  clipboard->setText(QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

std::optional<std::u16string> QtUiServices::ClipboardText() {
  if (!GuiAvailable()) return std::nullopt;
  const QClipboard* clipboard = QGuiApplication::clipboard();
  const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
  // No clipboard, no MIME data or no text on it all give nullopt, not an empty string.
  if (data == nullptr || !data->hasText()) return std::nullopt;
  const QString text = data->text();
  // QString stores UTF-16, so its buffer is reused as char16_t; size() counts code units, not
  // characters.
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}

AnsiString QtUiServices::ApplicationTitle() const {
  if (!GuiAvailable()) return vesk::ui::DefaultHeadless().ApplicationTitle();
  return QGuiApplication::applicationDisplayName().toStdString();
}

// Registers these services first, then the report engine's hooks, then the ARM request dialog.
void install(QWidget* mainWindow) {
  vesk::ui::Install(std::make_unique<QtUiServices>(mainWindow));
  vesk::report::install();  // FastReport forms print and export through the report engine
  InstallArmRequestDialog();
}

QWidget* ProgressWidget(const vesk::ui::ProgressWindow& window) {
  // nullptr when the progress window has no view or its view is not a Qt one.
  const auto* view = dynamic_cast<const QtProgressView*>(window.View());
  return view != nullptr ? view->Widget() : nullptr;
}

void QtUiServices::RunPoleSettingsEditor(vesk::print::PoleSettingsModel& editor) {
  if (!GuiAvailable()) return UiServices::RunPoleSettingsEditor(editor);
  // Modal: exec blocks until the user closes the dialog, and the edits land in `editor`.
  PoleSettingsDialog dialog(editor, MessageBoxOwner());
  dialog.exec();
}

void QtUiServices::RunWebCamDialog(vesk::ui::WebCamModel& dialog) {
  if (!GuiAvailable()) return UiServices::RunWebCamDialog(dialog);
  WebCamDialog window(dialog, MessageBoxOwner());
  window.exec();
}

void QtUiServices::RunKladrDialog(vesk::kladr::AddressFormModel& form, TComponent* owner) {
  if (!GuiAvailable()) return UiServices::RunKladrDialog(form, owner);
  // Parented to the caller's owner component when that maps to one of our widgets.
  KladrDialog dialog(form, OwnerWindow(owner));
  dialog.exec();
}

void QtUiServices::RunReportPreview(const vesk::ui::ReportPreviewRequest& request) {
  if (!GuiAvailable()) return UiServices::RunReportPreview(request);
  ReportPreview window(request, MessageBoxOwner());
  window.exec();
}

// The window is returned through its component adapter. The report designer is a QMainWindow too,
// so it is skipped by its object name.
TComponent* QtUiServices::MainWindow() const {
  if (!GuiAvailable()) return nullptr;
  if (main_window_) return Control(main_window_->window());
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) != nullptr && w->isVisible() && w->objectName() != QLatin1String("vesk_report_designer"))
      return Control(w);
  return nullptr;
}

QWidget* QtUiServices::OwnerWindow(TComponent* owner) const {
  // The owner's top-level window, not the control itself, parents the dialog.
  if (QWidget* widget = Widget(owner)) return widget->window();
  return MessageBoxOwner();
}

void QtUiServices::RunReportDesigner(const vesk::ui::ReportDesignerRequest& request) {
  if (!GuiAvailable()) return UiServices::RunReportDesigner(request);
  using vesk::report::Fr3Document;
  // Empty template bytes start a new, empty document.
  Fr3Document document = request.templateBytes.empty() ? Fr3Document() : Fr3Document(request.templateBytes);
  DesignerOptions options;
  options.caption = QString::fromStdString(request.caption);
  options.data = request.data;
  options.setupMode = request.setupMode;
  if (request.setupMode) {
    // The user's adjustments are the starting point: applied before the
    // window shows, they are no change of the user's.
    for (const auto& a : request.adjustments)
      document.SetComponentBounds(QString::fromStdString(a.name), QRectF(a.left, a.top, a.width, a.height));
    // Each save callback is copied into its lambda. A missing one throws, and the designer's Save
    // shows that message to the user.
    options.save = [save = request.saveAdjustments](const Fr3Document& doc) {
      if (!save) throw std::runtime_error("the form's settings cannot be saved here");
      std::vector<vesk::ui::ReportObjectBounds> objects;
      // Every component's bounds are saved, not only the moved ones.
      for (const auto& c : doc.Components())
        objects.push_back({c.name.toStdString(), c.rect.left(), c.rect.top(), c.rect.width(), c.rect.height()});
      save(objects);
    };
  } else {
    options.save = [save = request.saveTemplate](const Fr3Document& doc) {
      if (!save) throw std::runtime_error("the report template cannot be saved here");
      save(doc.Write());
    };
  }
  // Not modal: the call waits in an event loop of its own, so the host's
  // windows keep working, and returns when the designer closes (or its owner
  // takes it along).
  QPointer<ReportDesigner> window = new ReportDesigner(std::move(document), std::move(options), OwnerWindow(request.owner));
  QEventLoop loop;
  QObject::connect(window, &ReportDesigner::Closed, &loop, &QEventLoop::quit);
  // Either Closed or destruction quits the loop, so the call cannot hang on a window that is gone.
  QObject::connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
  window->show();
  window->raise();
  window->activateWindow();
  loop.exec();
  // Deleting a null pointer does nothing, so this is harmless when the owner already deleted the
  // designer.
  delete window.data();
}

}  // namespace vesk::qt
