#include <gtest/gtest.h>

#include <map>

#include "ui/ui_services.h"
#include "rtl/stream.h"
#include "rtl/variant.h"
#include "support/api_fixture.h"
#include "support/scripted_ui.h"

namespace vesk::test {
namespace {

using ServicesTest = AppDirTest;

TEST_F(ServicesTest, TextCipherRoundTripAndFailures) {
  vesk_api_032 api(1, nullptr, false, HostCallback(), nullptr, nullptr);
  unsigned long key[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  int err = -1;
  const AnsiString sealed = api.Shifr_Text(err, key, "Пароль: secret", true);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(api.Shifr_Text(err, key, sealed, false), "Пароль: secret");
  EXPECT_EQ(err, 0);

  unsigned long other[8] = {0xA1B2C3D4, 0x5E6F7081, 0x92A3B4C5, 0xD6E7F809, 0x1A2B3C4D, 0x5E6F7A8B, 0x9CADBECF, 0x10213243};
  EXPECT_EQ(api.Shifr_Text(err, other, sealed, false), "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api.LastMessage(), "SHIFR_ERROR");

  EXPECT_EQ(api.Shifr_Text(err, key, "中文", true), "");  // not in Windows-1251
  EXPECT_EQ(err, 255);
  // The failure's own message, as it was raised.
  EXPECT_EQ(api.LastMessage().rfind("Character 1 of the text to encipher", 0), 0u) << api.LastMessage();

  EXPECT_EQ(api.Shifr_Text(err, nullptr, "text", true), "");
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api.LastMessage(), "Shifr_Text: ключ не задан");
  TMemoryStream source, target;
  api.Shifr_Stream(err, nullptr, &source, &target, true);
  EXPECT_EQ(err, 255);
  EXPECT_EQ(api.LastMessage(), "Shifr_Stream: не задан ключ или поток");
}

TEST_F(ServicesTest, CipherPassShowsItsProgressWindow) {
  auto owned = std::make_unique<ScriptedUi>();
  ScriptedUi* ui = owned.get();
  vesk::ui::ScopedUiServices scoped(std::move(owned));
  vesk_api_032 api(1, nullptr, false, HostCallback(), nullptr, nullptr);
  unsigned long key[8];
  api.Shifr_Init_Internal_API_Key(key);

  // What each window showed while it was open, and whether it closed.
  auto windowsShown = [ui](std::size_t from) {
    std::map<int, std::pair<ProgressRecord, bool>> windows;  // last visible state, closed
    for (std::size_t i = from; i < ui->Progress().size(); ++i) {
      const ProgressRecord& r = ui->Progress()[i];
      if (r.visible) windows[r.window] = {r, false};
      else if (windows.count(r.window) != 0) windows[r.window].second = true;
    }
    return windows;
  };

  const std::size_t blocks = (1 << 20) / 8 + 1;  // one partial block at the end
  TMemoryStream source(Bytes((1 << 20) + 3, 0x5A)), sealed, back;
  int err = -1;
  api.Shifr_Stream(err, key, &source, &sealed, true);
  ASSERT_EQ(err, 0) << api.LastMessage();
  auto shown = windowsShown(0);
  ASSERT_EQ(shown.size(), 1u);
  const auto& [enc, encClosed] = shown.begin()->second;
  EXPECT_EQ(enc.caption, "Прогресс выполнения");
  EXPECT_EQ(enc.label, "Шифрование");
  EXPECT_EQ(enc.min, 0);
  EXPECT_EQ(enc.max, static_cast<int>(blocks - 1));
  EXPECT_TRUE(encClosed);

  const std::size_t mark = ui->Progress().size();
  sealed.SetPosition(0);
  api.Shifr_Stream(err, key, &sealed, &back, false);
  ASSERT_EQ(err, 0) << api.LastMessage();
  shown = windowsShown(mark);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.begin()->second.first.label, "Дешифрование");
  EXPECT_EQ(shown.begin()->second.first.max, static_cast<int>(blocks - 1));
  EXPECT_TRUE(shown.begin()->second.second);

  const std::size_t textMark = ui->Progress().size();
  EXPECT_NE(api.Shifr_Text(err, key, "Пароль", true), "");
  shown = windowsShown(textMark);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.begin()->second.first.label, "Шифрование");
  EXPECT_EQ(shown.begin()->second.first.max, 0);
  EXPECT_TRUE(shown.begin()->second.second);
}

TEST_F(ServicesTest, StreamCipherWithTheBuiltInKeyPumpsTheUi) {
  ScriptedUi* ui = nullptr;
  auto owned = std::make_unique<ScriptedUi>();
  ui = owned.get();
  vesk::ui::ScopedUiServices scoped(std::move(owned));

  vesk_api_032 api(1, nullptr, false, HostCallback(), nullptr, nullptr);
  unsigned long key[8];
  api.Shifr_Init_Internal_API_Key(key);
  Bytes plain(3 << 20);
  for (std::size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<std::uint8_t>(i * 7);
  TMemoryStream source(plain), sealed, back;
  int err = -1;
  api.Shifr_Stream(err, key, &source, &sealed, true);
  ASSERT_EQ(err, 0) << api.LastMessage();
  sealed.SetPosition(0);
  api.Shifr_Stream(err, key, &sealed, &back, false);
  ASSERT_EQ(err, 0) << api.LastMessage();
  EXPECT_EQ(back.Bytes(), plain);
  EXPECT_GT(ui->Pumps(), 0);
}

TEST_F(ServicesTest, WordsChecksAndClipboard) {
  auto owned = std::make_unique<ScriptedUi>();
  vesk::ui::ScopedUiServices scoped(std::move(owned));
  vesk_api_032 api(1, nullptr, false, HostCallback(), nullptr, nullptr);

  EXPECT_EQ(api.Summa_Propisyu(1234.56, true, false), "Одна тысяча двести тридцать четыре рубля 56 копеек");
  EXPECT_EQ(api.Summa_Propisyu(21, false, false, 1), "Двадцать один доллар США ");
  EXPECT_EQ(api.Summa_Propisyu(1, false, false, 7), "");
  int err = -1;
  EXPECT_EQ(api.Translit_Text(err, "Щука", false), "Shchuka");
  EXPECT_EQ(err, 0);
  EXPECT_EQ(api.Translit_Text(err, "Shchuka", true), "Щука");
  EXPECT_DOUBLE_EQ(api.Round(1.005), 1.01);

  err = 77;
  EXPECT_TRUE(api.CheckNumDoc(err, 1, "1234567894", 0, ""));
  EXPECT_FALSE(api.CheckNumDoc(err, 1, "1234567895", 0, ""));
  EXPECT_EQ(err, 77);  // never written
  EXPECT_EQ(api.ReplaceIncorrectSymbolsInFileName("a/b:c", "--"), "a--b--c");
  unsigned char digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(api.Crc16(digits, 9, 0), 0x29B1);
  EXPECT_EQ(api.GetCrc16ForPolisSign(err, "AB 123-456 789"), "79E2");
  EXPECT_EQ(err, 0);

  api.ClipboardCopyAsUNICODETEXT("Ёлка");
  EXPECT_EQ(api.ClipboardPasteAsUNICODETEXT(), "Ёлка");
}

TEST_F(ServicesTest, HeadlessClipboardIsEmpty) {
  vesk_api_032 api(1, nullptr, false, HostCallback(), nullptr, nullptr);
  api.ClipboardCopyAsUNICODETEXT("x");
  EXPECT_EQ(api.ClipboardPasteAsUNICODETEXT(), "");
}

}  // namespace
}  // namespace vesk::test
