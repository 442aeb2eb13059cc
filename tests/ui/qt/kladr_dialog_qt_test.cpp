// The address form on real widgets over the small KLADR data set: its
// components and captions, the light peach of a filter that wants more
// letters, typing that narrows a list at once, manual levels, the house
// check, and Enter and Esc through the form's key preview.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "api/Tvesk_api.h"
#include "kladr/address_form_model.h"
#include "support/address_form_fixture.h"
#include "ui/qt/control_adapters.h"
#include "ui/qt/kladr_dialog.h"
#include "qt_test_support.h"

namespace vesk::test {
namespace {

using vesk::kladr::AddressFormModel;

// Opened by this code, the form fills its five levels with Московская обл., Нет, г. Химки, Нет and
// ул. Ленина, as ComponentsCaptionsAndColours checks; the other tests start from the same address.
constexpr const char* kLenina = "50000001000000100";
// Tests compare this with an edit's Base palette colour, which is where the form marks a filter
// that still wants more letters.
const QColor kPeach(0xFF, 0xE8, 0xDD);  // Windows colour 14543103, $00DDE8FF

// Each test builds a KladrDialog on a model from AddressFormTestBase::Form, with the Qt module
// installed so the API's calls get the Qt dialogs too.
class QtKladrDialogTest : public AddressFormTestBase {
 protected:
  void SetUp() override {
    AddressFormTestBase::SetUp();
    vesk::qt::install();
  }
  // Undoes SetUp in reverse order: the UI installation is cleared before the base fixture tears
  // down, so no later test finds the Qt module still installed.
  void TearDown() override {
    vesk::ui::Install(nullptr);
    AddressFormTestBase::TearDown();
  }

  // Keeps the model of the form last shown in form_, where tests read its levels and code after
  // driving the widgets; each call replaces the previous model.
  AddressFormModel& Show(const std::map<std::string, std::string>& values) {
    form_ = Form(values);
    return *form_;
  }

  template <class T>
  static T* Find(QWidget& dialog, const char* name) {
    // A missing widget is reported as a non-fatal failure naming the object, and null is returned.
    T* w = dialog.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  // The Base role is an edit's background, the colour the peach marking replaces.
  static QColor Base(QWidget* w) { return w->palette().color(QPalette::Base); }
  // Types `text` into `w` key by key (QTest::keyClicks takes Latin-1 only).
  static void Type(QWidget* w, const char* text) {
    // Each character goes out as its own click with Key_unknown and the character as text, so
    // Cyrillic arrives as typed input and runs the same text-change handling a user's keys would.
    for (const QChar c : QString::fromUtf8(text)) QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), {});
  }
  // Collects every entry's text in order, the leading "Нет" included, so whole lists compare at
  // once.
  static QStringList Items(QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    return items;
  }

  std::unique_ptr<AddressFormModel> form_;
};

TEST_F(QtKladrDialogTest, ComponentsCaptionsAndColours) {
  vesk::qt::KladrDialog dialog(Show({{"Код КЛАДР", kLenina}}), nullptr);
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "КЛАДР");
  EXPECT_EQ(Find<QCheckBox>(dialog, "CheckBox1")->text(), "Не резидент");
  for (const char* name : {"CheckBox2", "CheckBox3", "CheckBox4"})
    EXPECT_EQ(Find<QCheckBox>(dialog, name)->text(), "Ввести вручную") << name;
  EXPECT_EQ(Find<QRadioButton>(dialog, "RadioButton1")->text(), "Корпус");
  EXPECT_TRUE(Find<QRadioButton>(dialog, "RadioButton1")->isChecked());
  EXPECT_EQ(Find<QRadioButton>(dialog, "RadioButton2")->text(), "Строение");
  EXPECT_EQ(Find<QPushButton>(dialog, "Button1")->text(), "Ок");
  EXPECT_EQ(Find<QPushButton>(dialog, "Button2")->text(), "Отмена");
  // Opened by a full code, the house, flat, postcode and filter edits take input, while the level
  // captions stay read-only.
  for (const char* name : {"Edit4", "Edit5", "Edit6", "Edit10", "Edit11", "Edit12", "Edit13", "Edit14", "Edit15"})
    EXPECT_FALSE(Find<QLineEdit>(dialog, name)->isReadOnly()) << name;
  for (const char* name : {"Edit2", "Edit3", "Edit7", "Edit8", "Edit9"})
    EXPECT_TRUE(Find<QLineEdit>(dialog, name)->isReadOnly()) << name;
  const QStringList texts = {"Московская обл.", "Нет", "г. Химки", "Нет", "ул. Ленина"};
  // Levels one to five are ComboBox1 to ComboBox5, each a fixed list; for this code the second and
  // fourth show "Нет".
  for (int level = 1; level <= 5; ++level) {
    auto* list = Find<QComboBox>(dialog, QStringLiteral("ComboBox%1").arg(level).toLatin1().constData());
    EXPECT_FALSE(list->isEditable()) << level;
    EXPECT_EQ(list->currentText(), texts[level - 1]) << level;
  }
  EXPECT_EQ(Find<QLineEdit>(dialog, "Edit2")->text(), "Область");
  EXPECT_EQ(Find<QLineEdit>(dialog, "Edit9")->text(), "Улица");
  EXPECT_EQ(Find<QLineEdit>(dialog, "Edit10")->text(), "141400");
  // The country list is named Edit1 and stays disabled for a resident address.
  auto* country = Find<QComboBox>(dialog, "Edit1");
  EXPECT_FALSE(country->isEnabled());
  EXPECT_EQ(country->currentText(), "Российская Федерация");
  // Label8 reports the house check; it stays blank while no house has been typed.
  EXPECT_EQ(Find<QLabel>(dialog, "Label8")->text(), "");
  // With every level filled, no filter asks for letters: the first and last filters share one
  // ordinary background.
  EXPECT_EQ(Base(Find<QLineEdit>(dialog, "Edit11")), Base(Find<QLineEdit>(dialog, "Edit15")));
  EXPECT_NE(Base(Find<QLineEdit>(dialog, "Edit11")), kPeach);
  SaveShot(&dialog, "kladr_form_by_code");

  // An empty address: the region filter is peach until it has two letters.
  vesk::qt::KladrDialog empty(Show({}), nullptr);
  empty.show();
  // Only the region filter is marked; the district filter is not.
  EXPECT_EQ(Base(Find<QLineEdit>(empty, "Edit11")), kPeach);
  EXPECT_NE(Base(Find<QLineEdit>(empty, "Edit12")), kPeach);
  EXPECT_EQ(Find<QComboBox>(empty, "ComboBox1")->count(), 0);
  SaveShot(&empty, "kladr_form_empty");
}

TEST_F(QtKladrDialogTest, TypingInAFilterNarrowsTheListAtOnce) {
  vesk::qt::KladrDialog dialog(Show({}), nullptr);
  dialog.show();
  auto* filter = Find<QLineEdit>(dialog, "Edit11");
  auto* regions = Find<QComboBox>(dialog, "ComboBox1");
  // One letter is too few: the region list stays empty and the filter stays peach.
  Type(filter, "М");
  EXPECT_EQ(regions->count(), 0);
  EXPECT_EQ(Base(filter), kPeach);
  // The second letter fills the list at once, without Enter or a change of focus: "Нет" first,
  // then the matches, and the first match becomes current.
  Type(filter, "о");
  EXPECT_EQ(Items(regions), (QStringList{"Нет", "г. Москва", "Московская обл."}));
  EXPECT_EQ(regions->currentText(), "г. Москва");
  EXPECT_NE(Base(filter), kPeach);
  // Longer text narrows further, and г. Москва no longer matches.
  Type(filter, "сковская");
  EXPECT_EQ(Items(regions), (QStringList{"Нет", "Московская обл."}));
  EXPECT_EQ(filter->text(), "Московская");

  auto* cities = Find<QComboBox>(dialog, "ComboBox3");
  EXPECT_EQ(cities->count(), 0) << "no district chosen yet";
  // Typing in the district filter chooses the first matching district, which fills the city list
  // with nothing chosen yet (index -1).
  Type(Find<QLineEdit>(dialog, "Edit12"), "ист");  // the district: the lists below follow it
  EXPECT_EQ(Find<QComboBox>(dialog, "ComboBox2")->currentText(), "Истринский р-н");
  EXPECT_EQ(Items(cities), (QStringList{"Нет", "г. Истра"}));
  EXPECT_EQ(cities->currentIndex(), -1);

  // Choosing an entry with the keys rebuilds the levels below.
  dialog.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
  cities->setFocus();
  // From index -1 the first Down lands on "Нет", which sets level three to "Нет" and lists the
  // district's own settlements at level four.
  QTest::keyClick(cities, Qt::Key_Down);
  EXPECT_EQ(form_->Text(3), "Нет");  // the district's own settlements
  EXPECT_EQ(Items(Find<QComboBox>(dialog, "ComboBox4")),
            (QStringList{"Нет", "с. архангельское", "д. Ежово", "д. Ёлкино", "д. Жуково", "д. Зорино"}));
  SaveShot(&dialog, "kladr_form_filtered");
  // The second Down picks г. Истра; level four is rebuilt to just "Нет" and the model's code
  // becomes the city's.
  QTest::keyClick(cities, Qt::Key_Down);
  EXPECT_EQ(cities->currentText(), "г. Истра");
  EXPECT_EQ(form_->Text(3), "г. Истра");
  EXPECT_EQ(Items(Find<QComboBox>(dialog, "ComboBox4")), QStringList{"Нет"});
  EXPECT_EQ(form_->CurrentCode(), "5000200100000");
}

TEST_F(QtKladrDialogTest, ManualLevelsHouseAndNonResident) {
  vesk::qt::KladrDialog dialog(Show({{"Код КЛАДР", kLenina}}), nullptr);
  dialog.show();
  auto* city = Find<QCheckBox>(dialog, "CheckBox2");
  // Making the city manual ticks the manual boxes of the levels below as well, and the city list
  // becomes an editable, empty box whose text goes straight into the model.
  city->click();
  EXPECT_TRUE(Find<QCheckBox>(dialog, "CheckBox3")->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(dialog, "CheckBox4")->isChecked());
  auto* cityList = Find<QComboBox>(dialog, "ComboBox3");
  ASSERT_TRUE(cityList->isEditable());
  EXPECT_EQ(cityList->currentText(), "");
  Type(cityList->lineEdit(), "Новоград");
  EXPECT_EQ(form_->Text(3), "Новоград");
  Type(Find<QComboBox>(dialog, "ComboBox5")->lineEdit(), "Садовая");
  SaveShot(&dialog, "kladr_form_manual");
  // The city returns to a fixed list once its manual box is cleared.
  Find<QCheckBox>(dialog, "CheckBox4")->click();  // unticking the street unticks the city
  EXPECT_FALSE(city->isChecked());
  EXPECT_FALSE(cityList->isEditable());

  QTest::keyClick(cityList, Qt::Key_Down);  // "Нет", then г. Химки again
  QTest::keyClick(cityList, Qt::Key_Down);
  ASSERT_EQ(cityList->currentText(), "г. Химки");
  auto* streets = Find<QComboBox>(dialog, "ComboBox5");
  QTest::keyClick(streets, Qt::Key_End);  // the last street, then up to Мира
  QTest::keyClick(streets, Qt::Key_Up);
  ASSERT_EQ(streets->currentText(), "Мира пр-кт");
  // House 12 on its own is not found for Мира пр-кт.
  Type(Find<QLineEdit>(dialog, "Edit4"), "12");
  EXPECT_EQ(Find<QLabel>(dialog, "Label8")->text(), "Дом не найден в КЛАДР");
  // Choosing Строение clears Корпус, so the number typed into Edit5 next is read as a строение.
  Find<QRadioButton>(dialog, "RadioButton2")->click();
  EXPECT_FALSE(Find<QRadioButton>(dialog, "RadioButton1")->isChecked());
  Type(Find<QLineEdit>(dialog, "Edit5"), "2");  // «12стр2»
  EXPECT_EQ(Find<QLabel>(dialog, "Label8")->text(), "Дом найден в КЛАДР");
  // A found house brings its own postcode and locks the postcode field, which took input while the
  // house was unknown.
  EXPECT_EQ(Find<QLineEdit>(dialog, "Edit10")->text(), "141411");
  EXPECT_TRUE(Find<QLineEdit>(dialog, "Edit10")->isReadOnly());
  SaveShot(&dialog, "kladr_form_house");

  // Non-resident: the country list opens, the region filter is disabled, the region becomes free
  // text and the house check is cleared.
  Find<QCheckBox>(dialog, "CheckBox1")->click();
  auto* country = Find<QComboBox>(dialog, "Edit1");
  EXPECT_TRUE(country->isEnabled());
  EXPECT_FALSE(country->isEditable()) << "the countries are loaded: a fixed list";
  EXPECT_FALSE(Find<QLineEdit>(dialog, "Edit11")->isEnabled());
  EXPECT_TRUE(Find<QComboBox>(dialog, "ComboBox1")->isEditable());
  EXPECT_EQ(Find<QLabel>(dialog, "Label8")->text(), "");
  Type(Find<QComboBox>(dialog, "ComboBox1")->lineEdit(), "Bayern");
  EXPECT_EQ(form_->Text(1), "Bayern");
  SaveShot(&dialog, "kladr_form_non_resident");
}

TEST_F(QtKladrDialogTest, EnterConfirmsAndEscCancelsExceptInACombo) {
  // The list is the API call's in/out parameter of name=value lines; "Модуль" is a key outside the
  // address, kept to see what each way of closing does with it.
  TStringList list;
  list.Add(std::string("Код КЛАДР=") + kLenina);
  list.Add("Модуль=своё");
  QWidget host;
  host.setObjectName("host");
  // The dialog is opened for a child widget, and the check below shows it is parented to that
  // child's top-level window instead.
  auto* place = new QWidget(&host);
  int err = -1;
  WithOpenWindow(
      "KLADR_FORM", [&] { api_->KLADR_Visual_Get_Separated_Address(err, vesk::qt::Control(place), &list, true); },
      [&](QWidget& dialog) {
        EXPECT_EQ(dialog.parentWidget(), &host) << "the dialog belongs to the owner's window";
        auto* regions = Find<QComboBox>(dialog, "ComboBox1");
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        regions->setFocus();
        // With focus in a combo box, neither Esc nor Enter closes the form.
        QTest::keyClick(regions, Qt::Key_Escape);
        QTest::keyClick(regions, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible()) << "a combo box keeps Enter and Esc";
        // Esc from an edit cancels: the lines come back unchanged and only "Кнопка=Отмена" is
        // added.
        QTest::keyClick(Find<QLineEdit>(dialog, "Edit11"), Qt::Key_Escape);
      });
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(list.Lines(), (std::vector<std::string>{std::string("Код КЛАДР=") + kLenina, "Модуль=своё",
                                                    "Кнопка=Отмена"}));

  WithOpenWindow(
      "KLADR_FORM", [&] { api_->KLADR_Visual_Get_Separated_Address(err, nullptr, &list, true); },
      [&](QWidget& dialog) {
        // Edit6 is the flat; Enter from it confirms, writing the address fields and "Кнопка=Ок"
        // into the list and leaving "Модуль" with no value.
        Type(Find<QLineEdit>(dialog, "Edit6"), "15");
        QTest::keyClick(Find<QLineEdit>(dialog, "Edit6"), Qt::Key_Return);
      });
  ASSERT_API_OK(*api_, err);
  EXPECT_EQ(list.Values("Кнопка"), "Ок");
  EXPECT_EQ(list.Values("Квартира"), "15");
  EXPECT_EQ(list.Values("Улица"), "ул. Ленина");
  EXPECT_EQ(list.Values("Модуль"), "");

  WithOpenWindow(
      "KLADR_FORM", [&] { api_->KLADR_Visual_Get_Separated_Address(err, nullptr, &list, true); },
      [&](QWidget& dialog) { Find<QPushButton>(dialog, "Button2")->click(); });
  EXPECT_EQ(list.Values("Кнопка"), "Отмена");
  EXPECT_EQ(list.Values("Квартира"), "15");
}

}  // namespace
}  // namespace vesk::test
