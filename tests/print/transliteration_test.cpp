#include "print/transliteration.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::print {
namespace {

class TranslitTest : public ::testing::Test {
 protected:
  void SetUp() override { BuildTranslitLists(cyrillic_, latin_); }

  std::string ToLatin(const std::string& text) const {
    return TranslitText(text, false, cyrillic_, latin_);
  }
  std::string ToCyrillic(const std::string& text) const {
    return TranslitText(text, true, cyrillic_, latin_);
  }

  TStringList cyrillic_;
  TStringList latin_;
};

TEST_F(TranslitTest, ListsHoldEachLetterInLowerCaseThenCapitalised) {
  ASSERT_EQ(cyrillic_.Count(), 66);
  ASSERT_EQ(latin_.Count(), 66);
  struct Entry {
    int index;
    const char* cyrillic;
    const char* latin;
  };
  const Entry entries[] = {
      {0, "щ", "shch"}, {1, "Щ", "Shch"}, {2, "ю", "iu"},   {3, "Ю", "Iu"},
      {8, "ц", "tc"},   {9, "Ц", "Tc"},   {16, "ъ", "``"},  {17, "Ъ", "``"},
      {18, "а", "a"},   {19, "А", "A"},   {30, "ё", "e"},   {31, "Ё", "E"},
      {62, "э", "e"},   {63, "Э", "E"},   {64, "ь", "`"},   {65, "Ь", "`"},
  };
  for (const Entry& e : entries) {
    EXPECT_EQ(cyrillic_[e.index], e.cyrillic) << e.index;
    EXPECT_EQ(latin_[e.index], e.latin) << e.index;
  }
}

TEST_F(TranslitTest, BuildingReplacesWhatTheListsHeld) {
  TStringList cyrillic;
  TStringList latin;
  cyrillic.Add("старое");
  latin.Add("old");
  BuildTranslitLists(cyrillic, latin);
  EXPECT_EQ(cyrillic.Count(), 66);
  EXPECT_EQ(latin.Count(), 66);
  EXPECT_EQ(cyrillic[0], "щ");
}

TEST_F(TranslitTest, CyrillicToLatin) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Щука", "Shchuka"},
      {"ЩУКА", "ShchUKA"},
      {"Юлия Ёлкина", "Iuliia Elkina"},
      {"Хрущёв", "Khrushchev"},
      {"Цапля", "Tcaplia"},
      {"Подъезд", "Pod``ezd"},
      {"Эхо", "Ekho"},
      {"Жук и чай", "Zhuk i chai"},
      {"Мышь", "Mysh`"},
      {"Kia Рио, дом 5", "Kia Rio, dom 5"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToLatin(c.text), c.expected) << c.text;
  }
}

TEST_F(TranslitTest, LatinToCyrillic) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"Shchuka", "Щука"},
      {"ShchUKA", "ЩУКА"},
      {"Iuliia Elkina", "Юлия Елкина"},
      {"Khrushchev", "Хрущев"},
      {"Tcaplia", "Цапля"},
      {"Pod``ezd", "Подъезд"},
      // Е, Ё and Э all read e; the first in the table wins.
      {"Ekho", "Ехо"},
      {"Mysh`", "Мышь"},
      {"2024, No 7", "2024, Но 7"},
      // Letter groups in any case; each letter in the case of its group's first.
      {"SHCHUKIN", "ЩУКИН"},
      {"shchukin", "щукин"},
      {"IULIIA ELKINA", "ЮЛИЯ ЕЛКИНА"},
      {"KHRUSHCHEV", "ХРУЩЕВ"},
      {"TCAPLIA", "ЦАПЛЯ"},
      {"POD``EZD", "ПОДЪЕЗД"},
      {"MYSH`", "МЫШЬ"},
      {"ZhUK", "ЖУК"},
      {"Кот и KOT", "Кот и КОТ"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToCyrillic(c.text), c.expected) << c.text;
  }
}

TEST_F(TranslitTest, RefusesListsOfDifferentLengths) {
  latin_.Delete(0);
  try {
    ToLatin("Щука");
    FAIL() << "no error for lists of different lengths";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Translit_Text - the transliteration lists differ in length");
  }
}

}  // namespace
}  // namespace vesk::print
