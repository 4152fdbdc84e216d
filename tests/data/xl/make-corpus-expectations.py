#!/usr/bin/python3
# Makes corpus-cells.tsv, what an independent reader (python3-openpyxl, with cached formula
# results) finds in each workbook of the shared corpus: one line per cell that holds a value,
#   file <TAB> sheet <TAB> cell <TAB> kind <TAB> value
# kind: s text, n number, b boolean, e error, d date and time (ISO), t time of day, p elapsed
# seconds. Tabs, line ends and backslashes in values are written \t, \n, \r and \\.
# openpyxl leaves the _xHHHH_ escapes of Office Open XML texts as they are; they are undone
# here as Excel undoes them (_x000D_ a CR, _x005F_ a "_"). It does not read strict workbooks;
# those are read here with ElementTree instead.
# Run once; the result is committed beside the tests.
import datetime
import glob
import os
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

here = os.path.dirname(os.path.abspath(__file__))
corpus = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../../../shared/corpus/xlsx")


def escape(text):
    return (text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")
            .replace("\r", "\\r"))


def unescaped(text):
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)


def typed(value, data_type):
    if isinstance(value, bool):
        return "b", "1" if value else "0"
    if data_type == "e":
        return "e", value
    if isinstance(value, datetime.datetime):
        return "d", value.replace(microsecond=0).isoformat()
    if isinstance(value, datetime.date):
        return "d", datetime.datetime(value.year, value.month, value.day).isoformat()
    if isinstance(value, datetime.time):
        return "t", value.replace(microsecond=0).isoformat()
    if isinstance(value, datetime.timedelta):
        return "p", repr(value.total_seconds())
    if isinstance(value, (int, float)):
        return "n", repr(value)
    return "s", escape(unescaped(str(value)))


def with_openpyxl(path):
    book = openpyxl.load_workbook(path, data_only=True)
    for sheet in book.worksheets:
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is not None:
                    yield sheet.title, cell.coordinate, typed(cell.value, cell.data_type)


def with_elementtree(path):
    # Strict workbooks: names in the purl.oclc.org namespaces; texts and numbers only.
    z = zipfile.ZipFile(path)
    main = "{http://purl.oclc.org/ooxml/spreadsheetml/main}"
    rel = "{http://purl.oclc.org/ooxml/officeDocument/relationships}"
    pkg = "{http://schemas.openxmlformats.org/package/2006/relationships}"
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).iter(main + "si"):
            shared.append("".join(t.text or "" for t in si.iter(main + "t")))
    targets = {r.get("Id"): r.get("Target")
               for r in ET.fromstring(z.read("xl/_rels/workbook.xml.rels")).iter(pkg + "Relationship")}
    for sheet in ET.fromstring(z.read("xl/workbook.xml")).iter(main + "sheet"):
        part = "xl/" + targets[sheet.get(rel + "id")].lstrip("/").replace("xl/", "", 1)
        for c in ET.fromstring(z.read(part)).iter(main + "c"):
            v = c.find(main + "v")
            if v is None:
                continue
            if c.get("t") == "s":
                yield sheet.get("name"), c.get("r"), ("s", escape(unescaped(shared[int(v.text)])))
            elif c.get("t") in ("str", "inlineStr"):
                yield sheet.get("name"), c.get("r"), ("s", escape(unescaped(v.text or "")))
            else:
                yield sheet.get("name"), c.get("r"), ("n", repr(float(v.text)))


lines = []
for path in sorted(glob.glob(os.path.join(corpus, "*.xlsx"))):
    name = os.path.basename(path)
    cells = list(with_openpyxl(path))
    if not openpyxl.load_workbook(path).worksheets:
        cells = list(with_elementtree(path))
    for sheet, ref, (kind, value) in cells:
        lines.append("\t".join([name, escape(sheet), ref, kind, value]))

with open(os.path.join(here, "corpus-cells.tsv"), "w", encoding="utf-8", newline="\n") as out:
    out.write("\n".join(lines) + "\n")
