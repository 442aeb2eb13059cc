// The editable template: what it writes back unedited and after edits, read
// by the engine's reader; what it keeps of the parts the engine leaves out.

#include <gtest/gtest.h>

#include <QImage>
#include <stdexcept>

#include "report/fr3_document.h"
#include "report/fr3_reader.h"
#include "report/report_fixture.h"

namespace vesk::report {
namespace {

// A log callback that drops every line, for reads whose messages these tests do not check.
const ReportLog Quiet = [](const std::string&) {};

// Writes the document and reads the bytes back with the engine's reader, so a test compares what
// the file says and not only the document's own model.
ReportTemplate Reread(const Fr3Document& doc) { return ReadFr3(doc.Write(), Quiet); }

// The line of `text` that holds `part`, without its line end.
std::string LineWith(const std::string& text, const std::string& part) {
  // Only the first place where part occurs counts; when part is missing the result is empty, so an
  // EXPECT_EQ on it fails showing an empty line.
  const auto at = text.find(part);
  if (at == std::string::npos) return {};
  // With no line end before part, rfind gives npos and npos + 1 wraps to 0, the start of the text;
  // for "ab\ncd" and part "c", at is 3, rfind gives 2 and start is 3.
  const auto start = text.rfind('\n', at) + 1;
  // With no line end after part, find gives npos and substr clamps the length to the rest of the
  // text; for "ab\ncd" and part "c" the line is "cd".
  std::string line = text.substr(start, text.find('\n', at) - start);
  // Templates with CRLF ends leave a carriage return before the newline; dropping it lets the
  // tests compare lines of either style.
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

// A template with what the engine leaves out: a dialog page, an unknown
// object, a script, events, attributes it ignores, a comment.
const std::string kUnknown =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
    "<!-- made by hand -->\r\n"
    "<TfrxReport Version=\"4.9\" ScriptText.Text=\"procedure X;&#13;&#10;begin ShowMessage(&#39;x&#39;) end;&#13;&#10;begin end.\">\r\n"
    "  <TfrxDialogPage Name=\"Dialog1\" Caption=\"Ask\"><TfrxButtonControl Name=\"Button1\" Left=\"1\"/></TfrxDialogPage>\r\n"
    "  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" Columns=\"2\" Future.Option=\"7\">\r\n"
    "    <TfrxMasterData Name=\"MasterData1\" Height=\"20\" Top=\"20\" Width=\"718.1\" OnBeforePrint=\"MasterData1OnBeforePrint\" RowCount=\"2\">\r\n"
    "      <TfrxRichView Name=\"Rich1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" RichEdit=\"{\\rtf1 x}\"/>\r\n"
    "      <TfrxMemoView Name=\"Memo1\" Left=\"110\" Top=\"0\" Width=\"100\" Height=\"20\" Highlight.Color=\"255\" Highlight.Condition=\"Value &#62; 0\" Text=\"x\"><TfrxFormat Kind=\"1\"/></TfrxMemoView>\r\n"
    "    </TfrxMasterData>\r\n"
    "  </TfrxReportPage>\r\n"
    "</TfrxReport>\r\n";

TEST(Fr3Document, WritesAnUneditedTemplateBackByteForByte) {
  for (const char* name : {"list.fr3", "groups.fr3", "pages.fr3", "one.fr3", "three.fr3"}) {
    const std::string original = test::TemplateText(name);
    const Fr3Document doc(original, Quiet);
    // Byte equality means an unedited document writes back everything of the template, its spacing
    // and line ends included.
    EXPECT_EQ(doc.Write(), original) << name;
    // Both texts must also read to the same template.
    EXPECT_EQ(Reread(doc), ReadFr3(original, Quiet)) << name;
  }
  // kUnknown holds a comment, a script, a dialog page and attributes outside the model, and none
  // of them may be lost when nothing is edited.
  const Fr3Document unknown(kUnknown, Quiet);
  EXPECT_EQ(unknown.Write(), kUnknown);
  // What the format leaves to taste comes back the way the writer puts it.
  const std::string loose = "\xEF\xBB\xBF<?xml version='1.0'?><TfrxReport><TfrxReportPage Name='P' Title='say \"hi\"'></TfrxReportPage></TfrxReport>";
  const Fr3Document looseDoc(loose, Quiet);
  // The mark and the declaration stay as they were, while the page element is written in the
  // writer's form: double quotes around values, the inner quote as &#34; and the empty element
  // closed with />.
  EXPECT_EQ(looseDoc.Write(),
            "\xEF\xBB\xBF<?xml version='1.0'?><TfrxReport><TfrxReportPage Name=\"P\" Title=\"say &#34;hi&#34;\"/></TfrxReport>");
  // The new form changes only the spelling: both texts read to the same template.
  EXPECT_EQ(ReadFr3(looseDoc.Write(), Quiet), ReadFr3(loose, Quiet));
}

TEST(Fr3Document, EditsKeepWhatTheEngineLeavesOut) {
  Fr3Document doc(kUnknown, Quiet);
  ASSERT_EQ(doc.Template().pages[0].bands[0].objects.size(), 1u);  // the rich text object is not the engine's
  // Memo1 is object 0 of band 0 because the rich text object before it in the XML is not in the
  // model.
  const ItemRef memo{0, 0, 0};
  EXPECT_EQ(doc.ObjectAt(memo).name, "Memo1");
  // The new bounds replace Left, Top, Width and Height where they stand; the line checked below
  // shows they keep their places among the other attributes.
  doc.SetBounds(memo, QRectF(120, 2, 150, 24));
  // The text holds a double quote, markup characters, an ampersand, a CRLF and Cyrillic letters:
  // the writer turns the first four into character references and keeps the letters as UTF-8.
  doc.SetText(memo, QStringLiteral("Итого: [UserData.\"sum\"] <b> & \r\nдалее"));
  // The page footer is new to the page; the reread finds it as the second band, after MasterData1.
  const ItemRef band = doc.AddBand(0, BandKind::PageFooter);
  doc.AddObject(band, ObjectKind::Line, QRectF(0, 2, 700, 0));
  const std::string written = doc.Write();

  // None of these fragments is in the model; finding each of them unchanged shows the edits touch
  // only the attributes and elements they set.
  for (const char* kept : {"<!-- made by hand -->", "ScriptText.Text=\"procedure X;&#13;&#10;begin ShowMessage(&#39;x&#39;) end;",
                           "<TfrxDialogPage Name=\"Dialog1\" Caption=\"Ask\"><TfrxButtonControl Name=\"Button1\" Left=\"1\"/></TfrxDialogPage>",
                           "Columns=\"2\" Future.Option=\"7\"", "OnBeforePrint=\"MasterData1OnBeforePrint\"",
                           "<TfrxRichView Name=\"Rich1\" Left=\"0\" Top=\"0\" Width=\"100\" Height=\"20\" RichEdit=\"{\\rtf1 x}\"/>",
                           "<TfrxFormat Kind=\"1\"/></TfrxMemoView>"})
    EXPECT_NE(written.find(kept), std::string::npos) << kept << "\n" << written;
  // The edited element keeps its attributes in their order; the new values are written the format's way.
  EXPECT_EQ(LineWith(written, "Memo1"),
            "      <TfrxMemoView Name=\"Memo1\" Left=\"120\" Top=\"2\" Width=\"150\" Height=\"24\" Highlight.Color=\"255\" "
            "Highlight.Condition=\"Value &#62; 0\" Text=\"Итого: [UserData.&#34;sum&#34;] &#60;b&#62; &#38; &#13;&#10;далее\">"
            "<TfrxFormat Kind=\"1\"/></TfrxMemoView>");
  // The written text must read back to the edited model, and the memo's text must come through its
  // escaping exactly.
  const ReportTemplate back = ReadFr3(written, Quiet);
  EXPECT_EQ(back, doc.Template());
  EXPECT_EQ(back.pages[0].bands[0].objects[0].text, QStringLiteral("Итого: [UserData.\"sum\"] <b> & \r\nдалее"));
  EXPECT_EQ(back.pages[0].bands[1].kind, BandKind::PageFooter);
}

TEST(Fr3Document, AddsBandsAndObjectsOnLinesOfTheirOwnAndDeletesThemCleanly) {
  const std::string original = test::TemplateText("list.fr3");
  Fr3Document doc(original, Quiet);
  // list.fr3 has five bands, so the new band gets index 5, and its name takes the next free number
  // after MasterData1.
  const ItemRef band = doc.AddBand(0, BandKind::MasterData);
  EXPECT_EQ(band, (ItemRef{0, 5, -1}));
  EXPECT_EQ(doc.BandAt(band).name, "MasterData2");
  EXPECT_NEAR(doc.BandAt(band).top, 272 + 18.89765, 1e-9);  // below the page footer, the lowest band
  // The band is bound to a dataset the template does not list yet; writing adds an item for it to
  // the Datasets section.
  doc.SetBandDataSet(band, QStringLiteral("UserData_2"));
  // A field memo's text is the dataset and the field in brackets, as the reread shows:
  // [UserData_2."agent"].
  const ItemRef memo = doc.AddFieldMemo(band, QPointF(10, 0), QStringLiteral("UserData_2"), QStringLiteral("agent"));
  const ItemRef line = doc.AddObject(band, ObjectKind::Line, QRectF(0, 19, 700, 0));
  const ItemRef shape = doc.AddObject(band, ObjectKind::Shape, QRectF(200, 0, 40, 18));
  const ItemRef picture = doc.AddObject(band, ObjectKind::Picture, QRectF(300, 0, 32, 16));
  const ItemRef check = doc.AddObject(band, ObjectKind::CheckBox, QRectF(400, 0, 16, 16));
  // A 16 by 8 red image; the reread checks its size and one pixel, so the picture has to survive
  // being written into an attribute and read again.
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(Qt::red);
  doc.SetPicture(picture, image);

  const std::string written = doc.Write();
  const ReportTemplate back = ReadFr3(written, Quiet);
  EXPECT_EQ(back, doc.Template());
  const Band& added = back.pages[0].bands[5];
  EXPECT_EQ(added.dataSetName, "UserData_2");
  ASSERT_EQ(added.objects.size(), 5u);
  EXPECT_EQ(added.objects[0].name, "Memo4");  // Memo1..Memo3 exist
  EXPECT_EQ(added.objects[0].text, "[UserData_2.\"agent\"]");
  EXPECT_EQ(added.objects[1].kind, ObjectKind::Line);
  EXPECT_EQ(added.objects[2].kind, ObjectKind::Shape);
  EXPECT_EQ(added.objects[3].picture.size(), QSize(16, 8));
  EXPECT_EQ(added.objects[3].picture.pixelColor(3, 3), QColor(Qt::red));
  // Names are numbered per kind: with no check box before it this one is CheckBox1, while the memo
  // became Memo4.
  EXPECT_EQ(added.objects[4].name, "CheckBox1");
  // The new dataset item comes after the one already listed, with the file's own indentation and
  // LF line ends.
  EXPECT_NE(written.find("    <item DataSet=\"UserData\" DataSetName=\"UserData\"/>\n"
                         "    <item DataSet=\"UserData_2\" DataSetName=\"UserData_2\"/>\n  </Datasets>"),
            std::string::npos);
  // 272 plus 18.89765 is 290.89765, so the new band's Top is the lower edge of the page footer;
  // rfind at 0 checks that the line starts with this text, indentation included.
  EXPECT_EQ(LineWith(written, "MasterData2").rfind("    <TfrxMasterData Name=\"MasterData2\" Height=\"22.67718\" Top=\"290.89765\"", 0), 0u)
      << LineWith(written, "MasterData2");
  EXPECT_EQ(LineWith(written, "Memo4").rfind("      <TfrxMemoView Name=\"Memo4\" Left=\"10\"", 0), 0u);
  // The picture's data must begin with this hex prefix right at the start of the Picture.PropData
  // attribute, so both finds give the same position.
  EXPECT_EQ(LineWith(written, "Picture1").find("Picture.PropData=\"07544269746D6170"), LineWith(written, "Picture1").find("Picture.PropData"));
  // A check box with its default attributes ends the band, which ends the page, each on a line of
  // its own.
  EXPECT_NE(written.find("CheckBox1\" Left=\"400\" Top=\"0\" Width=\"16\" Height=\"16\" ShowHint=\"False\"/>\n    </TfrxMasterData>\n  </TfrxReportPage>"),
            std::string::npos);

  // Deleting what was added gives the template back as it was, but for the dataset it now lists.
  for (const ItemRef item : {check, picture, shape, line, memo}) doc.Delete(item);
  // The objects were deleted newest first, so each deletion removes the highest index and leaves
  // the indexes in the refs still to be deleted pointing at the same objects.
  EXPECT_EQ(doc.BandAt(band).objects.size(), 0u);
  // With no objects left, the band is written as an empty element that still has its dataset
  // attributes.
  EXPECT_NE(doc.Write().find("<TfrxMasterData Name=\"MasterData2\" Height=\"22.67718\" Top=\"290.89765\" Width=\"718.11024\" "
                             "DataSet=\"UserData_2\" DataSetName=\"UserData_2\"/>\n  </TfrxReportPage>"),
            std::string::npos)
      << doc.Write();
  // The band is deleted through its own ref, whose object index is -1.
  doc.Delete(band);
  Fr3Document plain(original, Quiet);
  // A child band without a dataset adds nothing else to the text, so deleting it must give the
  // original back byte for byte.
  plain.AddBand(0, BandKind::Child);
  plain.Delete({0, 5, -1});
  EXPECT_EQ(plain.Write(), original);
}

TEST(Fr3Document, TypedPropertiesAsTheReaderReadsThem) {
  Fr3Document doc(test::TemplateText("list.fr3"), Quiet);
  // Object 1 of band 2 is Memo2 in MasterData1 of list.fr3.
  const ItemRef memo{0, 2, 1};
  FontSpec font;
  font.name = QStringLiteral("Times New Roman");
  font.size = 12;
  // The style is a set of bits; 1 | 2 sets the two lowest.
  font.style = 1 | 2;
  font.color = QColor(0, 0, 255);
  doc.SetFont(memo, font);
  doc.SetFrame(memo, FrameSpec{kFrameLeft | kFrameBottom, 2.5, QColor(255, 0, 0)});
  doc.SetFill(memo, QColor(255, 255, 0));
  doc.SetAlignment(memo, HAlign::Center, VAlign::Bottom);
  doc.SetDisplayFormat(memo, DisplayFormat{FormatKind::DateTime, QStringLiteral("dd.mm.yyyy"), QString()});
  doc.SetName(memo, QStringLiteral("AgentName"));
  const ReportTemplate back = Reread(doc);
  EXPECT_EQ(back, doc.Template());
  const ReportObject& o = back.pages[0].bands[2].objects[1];
  EXPECT_EQ(o.name, "AgentName");
  EXPECT_EQ(o.font, font);
  EXPECT_EQ(o.frame, (FrameSpec{kFrameLeft | kFrameBottom, 2.5, QColor(255, 0, 0)}));
  EXPECT_EQ(o.fill, QColor(255, 255, 0));
  EXPECT_EQ(o.hAlign, HAlign::Center);
  EXPECT_EQ(o.vAlign, VAlign::Bottom);
  EXPECT_EQ(o.displayFormat.kind, FormatKind::DateTime);
  // The size is written as a negative pixel height: 12 points at 96 dpi is 12 * 96 / 72 = 16,
  // hence -16.
  EXPECT_EQ(doc.Attribute(memo, "Font.Height"), "-16");
  EXPECT_EQ(doc.Attribute(memo, "Frame.Color"), "255");    // BGR
  // Yellow is red 255 and green 255, which is 0x00FFFF in BGR, or 65535.
  EXPECT_EQ(doc.Attribute(memo, "Color"), "65535");
  // Text kind with a format string stays text.
  doc.SetDisplayFormat(memo, DisplayFormat{FormatKind::Text, QStringLiteral("%2.2f"), QString()});
  EXPECT_EQ(Reread(doc).pages[0].bands[2].objects[1].displayFormat.kind, FormatKind::Text);

  EXPECT_THROW(doc.SetName(memo, QStringLiteral("Memo3")), std::invalid_argument);  // taken (any case)
  EXPECT_THROW(doc.SetName(memo, QStringLiteral("memo3")), std::invalid_argument);
  // A name that starts with a digit is refused, and so is an empty one.
  EXPECT_THROW(doc.SetName(memo, QStringLiteral("9x")), std::invalid_argument);
  EXPECT_THROW(doc.SetName(memo, QString()), std::invalid_argument);
  EXPECT_NO_THROW(doc.SetName(memo, QStringLiteral("agentname")));  // its own name in another case
  // Band 2 has no object 9, so this ref is refused.
  EXPECT_THROW(doc.SetText({0, 2, 9}, QStringLiteral("x")), std::invalid_argument);
  // The template has only one page, so page 3 does not exist.
  EXPECT_THROW(doc.AddBand(3, BandKind::Header), std::invalid_argument);
}

TEST(Fr3Document, MovesAnObjectToAnotherBand) {
  Fr3Document doc(test::TemplateText("list.fr3"), Quiet);
  // HeadNo, the first object of the page header, moves into the page footer at the given point; it
  // is appended after PageNo, so its new index is 1.
  const ItemRef moved = doc.MoveToBand({0, 1, 0}, {0, 4, -1}, QPointF(100, 1));
  EXPECT_EQ(moved, (ItemRef{0, 4, 1}));
  const ReportTemplate back = Reread(doc);
  EXPECT_EQ(back, doc.Template());
  // The page header had HeadNo, HeadName and HeadAmount, and now keeps two of them.
  EXPECT_EQ(back.pages[0].bands[1].objects.size(), 2u);
  EXPECT_EQ(back.pages[0].bands[4].objects[1].name, "HeadNo");
  EXPECT_EQ(back.pages[0].bands[4].objects[1].left, 100);
  // The object's frame type of 15 moves with it.
  EXPECT_EQ(back.pages[0].bands[4].objects[1].frame.typ, 15);
}

TEST(Fr3Document, ComponentsForTheUsersAdjustments) {
  Fr3Document doc(test::TemplateText("list.fr3"), Quiet);
  // Components list each band followed by its objects, in document order, as the names below show.
  const auto components = doc.Components();
  QStringList names;
  for (const auto& c : components) names << c.name;
  EXPECT_EQ(names, (QStringList{"ReportTitle1", "Title", "PageHeader1", "HeadNo", "HeadName", "HeadAmount", "MasterData1",
                                "Memo1", "Memo2", "Memo3", "ReportSummary1", "Total", "PageFooter1", "PageNo"}));
  // components[8] is Memo2; its rect is relative to its band, so its top is 0.
  EXPECT_EQ(components[8].rect, QRectF(60, 0, 300, 18));
  // The band's rect gives its Top on the page, 112.
  EXPECT_EQ(components[6].rect.top(), 112);
  // Names match in any case, so memo2 finds Memo2.
  EXPECT_TRUE(doc.SetComponentBounds(QStringLiteral("memo2"), QRectF(70, 1, 280, 17)));
  EXPECT_TRUE(doc.SetComponentBounds(QStringLiteral("MasterData1"), QRectF(0, 115, 700, 19)));
  // An unknown name changes nothing and returns false.
  EXPECT_FALSE(doc.SetComponentBounds(QStringLiteral("Nothing"), QRectF()));
  const ReportTemplate back = Reread(doc);
  EXPECT_EQ(back.pages[0].bands[2].objects[1].left, 70);
  EXPECT_EQ(back.pages[0].bands[2].top, 115);
  EXPECT_EQ(back.pages[0].bands[2].height, 19);
}

TEST(Fr3Document, NewReportHasOneEmptyPage) {
  // A default-constructed document is a new report with one page and no bands.
  Fr3Document doc;
  const ReportTemplate t = Reread(doc);
  ASSERT_EQ(t.pages.size(), 1u);
  EXPECT_EQ(t.pages[0].paperWidth, 210);
  EXPECT_TRUE(t.pages[0].bands.empty());
  // Page1 is taken, so the first free name with that stem is Page2.
  EXPECT_EQ(doc.FreeName(QStringLiteral("Page")), "Page2");
  const ItemRef title = doc.AddBand(0, BandKind::ReportTitle);
  doc.SetText(doc.AddObject(title, ObjectKind::Memo, QRectF(0, 0, 200, 20)), QStringLiteral("Заголовок"));
  // The new page is written with its paper and margin attributes and empty guide lists, and CRLF
  // line ends come before the first band.
  EXPECT_NE(doc.Write().find("  <TfrxReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\" LeftMargin=\"10\" "
                             "RightMargin=\"10\" TopMargin=\"10\" BottomMargin=\"10\" ColumnWidth=\"0\" ColumnPositions.Text=\"\" "
                             "HGuides.Text=\"\" VGuides.Text=\"\">\r\n    <TfrxReportTitle Name=\"ReportTitle1\""),
            std::string::npos)
      << doc.Write();
  EXPECT_EQ(Reread(doc).pages[0].bands[0].objects[0].text, QStringLiteral("Заголовок"));
}

TEST(Fr3Document, ReadsOtherEncodingsAndRefusesWhatIsNoTemplate) {
  // The text is declared windows-1251, and its memo text is made of single-byte letters the reader
  // decodes by that declaration.
  const QByteArray cp1251 = QByteArray("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<TfrxReport><TfrxReportPage Name=\"Page1\">"
                                       "<TfrxReportTitle Name=\"T\" Height=\"20\" Top=\"0\"><TfrxMemoView Name=\"M\" Text=\"") +
                            QByteArray("\xC8\xF2\xEE\xE3\xEE") + QByteArray("\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>");
  const Fr3Document doc(std::string_view(cp1251.constData(), static_cast<std::size_t>(cp1251.size())), Quiet);
  EXPECT_EQ(doc.Template().pages[0].bands[0].objects[0].text, QStringLiteral("Итого"));
  // The written text declares utf-8 and keeps the LF after the declaration.
  EXPECT_EQ(doc.Write().rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TfrxReport>", 0), 0u);
  EXPECT_EQ(Reread(doc), doc.Template());

  // Plain text, an unclosed element and a wrong root are refused with Fr3Error, and so is a UTF-7
  // text whose decoding leaves half a character.
  for (const char* bad : {"not xml at all", "<TfrxReport><TfrxReportPage>", "<Other/>",
                          // "+erData1)" decodes to half a character: no text to read or write back.
                          "<?xml version=\"1.0\" encoding=\"utf-7\"?>\n<TfrxReport Name=\"Mast+erData1)\"/>"})
    EXPECT_THROW(Fr3Document(bad, Quiet), Fr3Error) << bad;
}

// Text after the root element that ends like an instruction but is none: the
// instruction in the prolog is not taken for its start, so the root element
// is written once.
TEST(Fr3Document, TrailingTextIsNotTakenForAnInstructionOfTheProlog) {
  const std::string bytes = "<?xmlr \"?>\n<TfrxReport Version=\"8.9\"/> x=\"1\"?>  \n";
  const Fr3Document doc(bytes, Quiet);
  const std::string written = doc.Write();
  // The first and last positions of <TfrxReport are the same only if the root element is written
  // once.
  EXPECT_EQ(written.find("<TfrxReport"), written.rfind("<TfrxReport")) << written;
  // Reading the output and writing it again changes nothing.
  EXPECT_EQ(Fr3Document(written, Quiet).Write(), written);
}

// An instruction named like the root element is kept in the prolog, and the
// element after it is the one written back.
TEST(Fr3Document, InstructionNamedLikeTheRootIsNotTheRoot) {
  // The instruction's target is TfrxReport and its value holds a ?, so neither may be taken for
  // the start of the root or for the end of the instruction.
  const std::string bytes = "<?TfrxReport Text=\"a?\"?>\n<TfrxReport Version=\"8.9\"/>\n";
  const Fr3Document doc(bytes, Quiet);
  const std::string written = doc.Write();
  EXPECT_NE(written.find("<TfrxReport Version=\"8.9\""), std::string::npos) << written;
  EXPECT_EQ(Fr3Document(written, Quiet).Write(), written);
}

// The parser stops at a NUL; what follows it would be written back unread.
TEST(Fr3Document, NulByteIsRefused) {
  // A NUL after the root, then a comment holding a control byte and a second NUL.
  const std::string bytes = std::string("<TfrxReport/> ") + '\0' + "<!--\x01" + '\0' + "-->";
  EXPECT_THROW(Fr3Document(bytes, Quiet), Fr3Error);
}

TEST(Fr3Document, RestoresAnEarlierState) {
  Fr3Document doc(test::TemplateText("one.fr3"), Quiet);
  // Restore takes written bytes, and before is the document's own output.
  const std::string before = doc.Write();
  const ReportTemplate model = doc.Template();
  doc.Delete({0, 0, -1});
  EXPECT_NE(doc.Template(), model);
  // Restore replaces both the model and the text the writer works from, so the output matches byte
  // for byte and not only the template.
  doc.Restore(before);
  EXPECT_EQ(doc.Template(), model);
  EXPECT_EQ(doc.Write(), before);
}

}  // namespace
}  // namespace vesk::report
