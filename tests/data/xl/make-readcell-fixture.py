#!/usr/bin/python3
# Makes readcell.xlsx, the workbook of the cell-text tests: one cell per case, written as
# plain XML so every attribute is visible here (run once; the result is committed).
import os
import zipfile

here = os.path.dirname(os.path.abspath(__file__))
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG = "http://schemas.openxmlformats.org/package/2006/relationships"

styles = f"""<?xml version="1.0"?><styleSheet xmlns="{MAIN}">
<numFmts><numFmt numFmtId="164" formatCode="[Red]0.00"/><numFmt numFmtId="165" formatCode="0.0"/>
<numFmt numFmtId="166" formatCode="0&quot;&#10;x&quot;"/><numFmt numFmtId="169" formatCode="0.0"/></numFmts>
<cellXfs><xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="165"/><xf numFmtId="169"/><xf numFmtId="164"/>
<xf numFmtId="166"/><xf numFmtId="167"/><xf numFmtId="2"/></cellXfs></styleSheet>"""

def c(ref, body, t=None, s=None):
    attrs = f' r="{ref}"' + (f' t="{t}"' if t else "") + (f' s="{s}"' if s is not None else "")
    return f"<c{attrs}>{body}</c>"

rows = [
    [c("A1", "<v>1</v>", "b"), c("B1", "<v>#NULL!</v>", "e"), c("C1", "<v>12.7</v>"),
     c("D1", "<v>45292</v>", s=1), c("E1", "<v>2.26</v>", s=2),
     c("F1", "<is><t>line1\nline2</t></is>", "inlineStr")],
    [c("A2", "<v>0</v>", "b"), c("B2", "<v>#DIV/0!</v>", "e"), c("C2", "<v>-12.5</v>"),
     c("D2", "<v>45292.75</v>", s=1), c("E2", "<v>2.26</v>", s=3), c("F2", "", s=2)],
    [c("B3", "<v>#VALUE!</v>", "e"), c("C3", "<v>0</v>"), c("E3", "<v>3.14159</v>", s=4),
     c("F3", "<f>\"abc\"</f><v>abc</v>", "str")],
    [c("B4", "<v>#REF!</v>", "e"), c("C4", "<v>491761234567</v>"), c("E4", "<v>7</v>", s=5),
     c("F4", "<f>C1*1</f><v>12.7</v>")],
    [c("B5", "<v>#NAME?</v>", "e"), c("C5", "<v>12.7</v>", s=7), c("E5", "<v>12.7</v>", s=6)],
    [c("B6", "<v>#NUM!</v>", "e"), c("D6", "<v>-1</v>", s=1)],
    [c("B7", "<v>#N/A</v>", "e")],
    [c("B8", "<v>#GETTING_DATA</v>", "e")],
]
sheet = f'<?xml version="1.0"?><worksheet xmlns="{MAIN}"><sheetData>' + "".join(
    f'<row r="{i + 1}">' + "".join(r) + "</row>" for i, r in enumerate(rows)) + "</sheetData></worksheet>"

parts = {
    "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"/>',
    "_rels/.rels": f'<?xml version="1.0"?><Relationships xmlns="{PKG}"><Relationship Id="rId1" '
                   f'Type="{REL}/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": f'<?xml version="1.0"?><workbook xmlns="{MAIN}" xmlns:r="{REL}"><sheets>'
                       f'<sheet name="Cells" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": f'<?xml version="1.0"?><Relationships xmlns="{PKG}">'
                                  f'<Relationship Id="rId1" Type="{REL}/worksheet" Target="worksheets/sheet1.xml"/>'
                                  f'<Relationship Id="rId2" Type="{REL}/styles" Target="styles.xml"/></Relationships>',
    "xl/styles.xml": styles,
    "xl/worksheets/sheet1.xml": sheet,
}
with zipfile.ZipFile(os.path.join(here, "readcell.xlsx"), "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), text)
