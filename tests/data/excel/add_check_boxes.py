"""Adds two legacy form-control check boxes to the first sheet of an .xlsx:
"##POLIS#FLAG#" linked to D1 and "##POLIS#OTHER#" (unticked, no link)."""
import re
import sys
import zipfile

source, target = sys.argv[1], sys.argv[2]
parts = {}
with zipfile.ZipFile(source) as z:
    for info in z.infolist():
        parts[info.filename] = z.read(info.filename)

boxes = [(1025, "##POLIS#FLAG#", 'fmlaLink="$D$1" '), (1026, "##POLIS#OTHER#", "")]
for n, (_, _, link) in enumerate(boxes, 1):
    parts[f"xl/ctrlProps/ctrlProp{n}.xml"] = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        f'<formControlPr xmlns="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" objectType="CheckBox" {link}lockText="1" noThreeD="1"/>'
    ).encode()
shapes = "".join(
    f'<v:shape id="_x0000_s{sid}" type="#_x0000_t201" style="position:absolute;margin-left:300pt;margin-top:{20 * i}pt;width:80pt;height:15pt;z-index:{i}" filled="f" stroked="f">'
    f'<v:textbox style="mso-direction-alt:auto" o:singleclick="f"><div style="text-align:left"><font face="Arial">Box {i}</font></div></v:textbox>'
    f'<x:ClientData ObjectType="Checkbox"><x:Anchor>5, 0, {i}, 0, 6, 0, {i + 1}, 0</x:Anchor><x:AutoFill>False</x:AutoFill><x:AutoLine>False</x:AutoLine><x:TextVAlign>Center</x:TextVAlign>'
    + (f"<x:FmlaLink>$D$1</x:FmlaLink>" if link else "")
    + "<x:NoThreeD/></x:ClientData></v:shape>"
    for i, (sid, _, link) in enumerate(boxes, 1)
)
parts["xl/drawings/vmlDrawing1.vml"] = (
    '<xml xmlns:v="urn:schemas-microsoft-com:vml" xmlns:o="urn:schemas-microsoft-com:office:office" xmlns:x="urn:schemas-microsoft-com:office:excel">'
    '<o:shapelayout v:ext="edit"><o:idmap v:ext="edit" data="1"/></o:shapelayout>'
    '<v:shapetype id="_x0000_t201" coordsize="21600,21600" o:spt="201" path="m,l,21600r21600,l21600,xe"><v:stroke joinstyle="miter"/><v:path shadowok="f" o:extrusionok="f" strokeok="f" fillok="f" o:connecttype="rect"/><o:lock v:ext="edit" shapetype="t"/></v:shapetype>'
    + shapes + "</xml>"
).encode()
rels = ['<Relationship Id="rIdVml" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing" Target="../drawings/vmlDrawing1.vml"/>']
rels += [f'<Relationship Id="rIdCtrl{n}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/ctrlProp" Target="../ctrlProps/ctrlProp{n}.xml"/>' for n in (1, 2)]
name = "xl/worksheets/_rels/sheet1.xml.rels"
if name in parts:
    parts[name] = parts[name].replace(b"</Relationships>", "".join(rels).encode() + b"</Relationships>")
else:
    parts[name] = ('<?xml version="1.0" encoding="UTF-8"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' + "".join(rels) + "</Relationships>").encode()
sheet = parts["xl/worksheets/sheet1.xml"].decode()
controls = "".join(
    f'<mc:AlternateContent><mc:Choice Requires="x14"><control shapeId="{sid}" r:id="rIdCtrl{n}" name="{nm}"><controlPr defaultSize="0" autoFill="0" autoLine="0" autoPict="0"><anchor moveWithCells="1"><from><xdr:col>5</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>{n}</xdr:row><xdr:rowOff>0</xdr:rowOff></from><to><xdr:col>6</xdr:col><xdr:colOff>0</xdr:colOff><xdr:row>{n + 1}</xdr:row><xdr:rowOff>0</xdr:rowOff></to></anchor></controlPr></control></mc:Choice></mc:AlternateContent>'
    for n, (sid, nm, _) in enumerate(boxes, 1)
)
tail = '<legacyDrawing r:id="rIdVml"/><mc:AlternateContent><mc:Choice Requires="x14"><controls>' + controls + "</controls></mc:Choice></mc:AlternateContent>"
sheet = re.sub(r"(<drawing [^>]*/>)?</worksheet>", lambda m: (m.group(1) or "") + tail + "</worksheet>", sheet)
parts["xl/worksheets/sheet1.xml"] = sheet.encode()
types = parts["[Content_Types].xml"].decode()
extra = '<Default Extension="vml" ContentType="application/vnd.openxmlformats-officedocument.vmlDrawing"/>'
extra += "".join(f'<Override PartName="/xl/ctrlProps/ctrlProp{n}.xml" ContentType="application/vnd.ms-excel.controlproperties+xml"/>' for n in (1, 2))
parts["[Content_Types].xml"] = types.replace("</Types>", extra + "</Types>").encode()
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
