/*
 * Assembles, in memory, the parts of a workbook with one empty worksheet and a single default
 * style, as a spreadsheet program would write a new file. Each part goes to Package::Replace on a
 * package that has no archive yet, so nothing is compressed until Save. Relationship ids tie the
 * parts together. The root relationships' rId1 leads to the workbook. The workbook's sheet, also
 * rId1, resolves through xl/_rels/workbook.xml.rels to worksheets/sheet1.xml, beside rId2 for the
 * styles.
 */
#include "print/xlsx/new_workbook.h"

namespace vesk::print::xlsx {

namespace {

// Every part starts with this declaration. The constants below are the worksheet namespace, the
// relationships part namespace and the base that relationship types are appended to.
constexpr const char* kXmlHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr const char* kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr const char* kRelations = "http://schemas.openxmlformats.org/package/2006/relationships";
constexpr const char* kRelationTypes = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Writes one relationship element with its arguments inserted as they are, without escaping, so
// they must be plain literals. A type of "styles" becomes the relationship types base followed by
// "/styles".
std::string Relationship(const char* id, const char* type, const char* target) {
  return std::string("<Relationship Id=\"") + id + "\" Type=\"" + kRelationTypes + "/" + type + "\" Target=\"" +
         target + "\"/>";
}

}  // namespace

Package NewWorkbookPackage() {
  // Package::New holds no archive, so Save later opens an empty zip with truncation and adds every
  // replaced part.
  Package package = Package::New();
  package.Replace("[Content_Types].xml",
                  std::string(kXmlHeader) +
                      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                      "<Override PartName=\"/xl/workbook.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
                      "<Override PartName=\"/xl/styles.xml\" "
                      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                      "</Types>");
  package.Replace("_rels/.rels", std::string(kXmlHeader) + "<Relationships xmlns=\"" + kRelations + "\">" +
                                     Relationship("rId1", "officeDocument", "xl/workbook.xml") + "</Relationships>");
  package.Replace("xl/workbook.xml", std::string(kXmlHeader) + "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" +
                                         kRelationTypes + "\"><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/>"
                                         "</sheets></workbook>");
  package.Replace("xl/_rels/workbook.xml.rels", std::string(kXmlHeader) + "<Relationships xmlns=\"" + kRelations + "\">" +
                                                    Relationship("rId1", "worksheet", "worksheets/sheet1.xml") +
                                                    Relationship("rId2", "styles", "styles.xml") + "</Relationships>");
  package.Replace("xl/worksheets/sheet1.xml",
                  std::string(kXmlHeader) + "<worksheet xmlns=\"" + kMain + "\"><sheetData/></worksheet>");
  package.Replace("xl/styles.xml",
                  std::string(kXmlHeader) + "<styleSheet xmlns=\"" + kMain + "\">"
                      "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
                      "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
                      "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
                      "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
                      "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                      "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
                      "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
                      "</styleSheet>");
  // Package cannot be copied, so returning the local either elides the copy or uses the move
  // constructor.
  return package;
}

}  // namespace vesk::print::xlsx
