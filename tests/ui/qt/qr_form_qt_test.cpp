// QuickReport forms on real widgets: the adapter, the field position editor
// dialog driven like a user would, and printing the form to PDF.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "print/qr_form.h"
#include "qt_test_support.h"
#include "support/api_fixture.h"
#include "ui/qt/qr_report_form.h"

namespace vesk::test {
namespace {

// A policy blank: a page of A4 at 96 dpi in a scroll area, two printable
// fields and a caption that is not printed.
struct PolicyForm {
  // The 500 by 400 window is smaller than the page, so the scroll area has a range; each label is
  // sized to its text and marked printable or not through the kQrPrintable property.
  PolicyForm() {
    window.setObjectName(QStringLiteral("PolicyWindow"));
    window.resize(500, 400);
    page = new QWidget;
    page->setObjectName(QStringLiteral("Page"));
    page->setFixedSize(794, 1123);
    auto add = [&](const char* name, const char* text, int x, int y, bool printable) {
      auto* l = new QLabel(QString::fromUtf8(text), page);
      l->setObjectName(QLatin1String(name));
      l->move(x, y);
      l->adjustSize();
      l->setProperty(vesk::qt::kQrPrintable, printable);
    };
    add("Nomer", "ААА 0123456789", 100, 40, true);
    add("Hint", "не печатается", 10, 10, false);
    add("Familiya", "Иванов Иван", 120, 200, true);
    window.setWidget(page);
  }
  QScrollArea window;
  QWidget* page;
};

using QrFormQtTest = QtApiTest;

TEST_F(QrFormQtTest, AdapterSeesPrintablesByNameWithPlacesOnThePage) {
  PolicyForm form;
  // The adapter is looked up per widget, and asking twice must return the same object.
  vesk::print::QrReportForm* adapter = vesk::qt::QrReportForm(form.page);
  ASSERT_EQ(adapter, vesk::qt::QrReportForm(form.page)) << "one adapter per widget";
  // Only the two printable labels come back, in the order they were created; Hint is left out
  // here, yet FindComponent still finds it by name.
  const auto printables = adapter->Printables();
  ASSERT_EQ(printables.size(), 2u);
  EXPECT_EQ(printables[0]->Name(), "Nomer");
  EXPECT_EQ(printables[1]->Name(), "Familiya");
  EXPECT_EQ(printables[1]->Left(), 120);
  // Setting a printable's top moves the real label on the page.
  printables[1]->SetTop(333);
  EXPECT_EQ(form.page->findChild<QLabel*>(QStringLiteral("Familiya"))->y(), 333);
  EXPECT_NE(adapter->FindComponent("Hint"), nullptr);
  // The page's 1123 pixels exceed the 400-pixel window, so the maximum is above zero.
  EXPECT_GT(adapter->VerticalScroll().max, 0) << "the scroll area's range";
}

TEST_F(QrFormQtTest, EditorMovesAFieldAndEnterSavesIt) {
  PolicyForm form;
  int err = -1;
  WithOpenWindow(
      "PoleSettingsForm", [&] { api_->QR_Form_Setup(err, vesk::qt::QrReportForm(form.page), "Полис"); },
      [&](QWidget& editor) {
        EXPECT_EQ(editor.windowTitle(), QStringLiteral("Настройка положения полей печатной формы"));
        auto* pole = editor.findChild<QComboBox*>(QStringLiteral("Pole"));
        auto* x = editor.findChild<QSpinBox*>(QStringLiteral("X"));
        ASSERT_NE(pole, nullptr);
        ASSERT_NE(x, nullptr);
        EXPECT_EQ(pole->count(), 2);
        // Entry 1 of the field list is Familiya, whose x of 120 shows in the X spin box.
        pole->setCurrentIndex(1);
        EXPECT_EQ(x->value(), 120);
        x->setValue(135);
        auto* cancel = editor.findChild<QPushButton*>(QStringLiteral("Button2"));
        // Cancel is the default button, yet Enter from the spin box saves, as the check on a fresh
        // form shows.
        EXPECT_TRUE(cancel->isDefault());
        EXPECT_EQ(cancel->text(), QStringLiteral("Отменить"));
        SaveShot(&editor, "qr_pole_settings");
        QTest::keyClick(x, Qt::Key_Return);  // Enter saves even from a numeric edit
      });
  ASSERT_API_OK(*api_, err);

  // A new page with no edits takes the saved x of 135 when prepared under the same name "Полис",
  // so positions follow the form name rather than the widget.
  PolicyForm fresh;
  api_->QR_Form_Prepare(err, vesk::qt::QrReportForm(fresh.page), "Полис");
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(fresh.page->findChild<QLabel*>(QStringLiteral("Familiya"))->x(), 135);

  // Esc cancels: nothing changes.
  WithOpenWindow(
      "PoleSettingsForm", [&] { api_->QR_Form_Setup(err, vesk::qt::QrReportForm(fresh.page), "Полис"); },
      [&](QWidget& editor) {
        // The change to 1 is dropped on Esc, so Nomer keeps its x of 100.
        editor.findChild<QSpinBox*>(QStringLiteral("X"))->setValue(1);
        QTest::keyClick(&editor, Qt::Key_Escape);
      });
  PolicyForm again;
  api_->QR_Form_Prepare(err, vesk::qt::QrReportForm(again.page), "Полис");
  EXPECT_EQ(again.page->findChild<QLabel*>(QStringLiteral("Nomer"))->x(), 100);
}

TEST_F(QrFormQtTest, PrintsThePrintableFieldsToPdf) {
  PolicyForm form;
  const QString pdf = QString::fromStdString((appDir() / "policy.pdf").string());
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  ASSERT_TRUE(vesk::qt::PrintQrReportForm(form.page, printer));

  QProcess text;
  // pdftotext writes the PDF's text to standard output ("-"), where the printed fields can be
  // searched and the Hint caption must be absent.
  text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
  ASSERT_TRUE(text.waitForFinished(20000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains(QStringLiteral("Иванов Иван"))) << printed.toStdString();
  EXPECT_TRUE(printed.contains(QStringLiteral("0123456789")));
  EXPECT_FALSE(printed.contains(QStringLiteral("не печатается")));
}

}  // namespace
}  // namespace vesk::test
