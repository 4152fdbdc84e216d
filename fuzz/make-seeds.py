#!/usr/bin/env python3
"""Writes the generated seed inputs of the round-trip fuzz targets into fuzz/seeds/<target>/.

The inputs are made here from texts of our own, never copied from other programs' files.
Run it again after changing a target's input layout; the files it writes are committed.
"""
import os
import struct
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds")

# The catalogue in its popup order (src/platform/text/TextEncoding.cpp) with Python's codec.
CATALOGUE = [
    ("UTF-8", "utf-8"), ("UTF-16", "utf-16"), ("UTF-16BE", "utf-16-be"),
    ("UTF-16LE", "utf-16-le"), ("UTF-32", "utf-32"), ("UTF-32BE", "utf-32-be"),
    ("UTF-32LE", "utf-32-le"), ("US-ASCII", "ascii"), ("ISO-8859-1", "latin-1"),
    ("ISO-8859-2", "iso8859_2"), ("ISO-8859-3", "iso8859_3"), ("ISO-8859-4", "iso8859_4"),
    ("ISO-8859-5", "iso8859_5"), ("ISO-8859-6", "iso8859_6"), ("ISO-8859-7", "iso8859_7"),
    ("ISO-8859-8", "iso8859_8"), ("ISO-8859-9", "iso8859_9"), ("ISO-8859-10", "iso8859_10"),
    ("ISO-8859-13", "iso8859_13"), ("ISO-8859-14", "iso8859_14"),
    ("ISO-8859-15", "iso8859_15"), ("windows-1250", "cp1250"), ("windows-1251", "cp1251"),
    ("windows-1252", "cp1252"), ("windows-1253", "cp1253"), ("windows-1254", "cp1254"),
    ("windows-1255", "cp1255"), ("windows-1256", "cp1256"), ("windows-1257", "cp1257"),
    ("windows-1258", "cp1258"), ("windows-874", "cp874"), ("macintosh", "mac_roman"),
    ("IBM437", "cp437"), ("IBM850", "cp850"), ("IBM852", "cp852"), ("IBM866", "cp866"),
    ("KOI8-R", "koi8_r"), ("KOI8-U", "koi8_u"), ("Shift_JIS", "shift_jis"),
    ("EUC-JP", "euc_jp"), ("ISO-2022-JP", "iso2022_jp"), ("GBK", "gbk"),
    ("GB18030", "gb18030"), ("Big5", "big5"), ("EUC-KR", "euc_kr"),
]

TEXTS = [
    "Anna Müller; Zoë Åse, Łódź – 12 € «quoted»\r\n",
    "Αθήνα Москва Київ Tel Aviv תל אביב القاهرة กรุงเทพ",
    "東京都 大阪 北京市 臺北 서울특별시 ｶﾀｶﾅ ①",
    "😀 astral, \ufeff mark, \ufffd replacement, \u00a0 no-break",
]


def write(target, name, data):
    folder = os.path.join(ROOT, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def encoding_seeds():
    for index, (name, codec) in enumerate(CATALOGUE):
        held = "".join(TEXTS[:3]).encode(codec, errors="replace")
        write("encodingroundtrip", "%02d-%s-bytes" % (index, name), bytes([index]) + held)
        write("encodingroundtrip", "%02d-%s-text" % (index, name),
              bytes([index]) + TEXTS[(index % 3) + 1].encode("utf-8"))


def text(value, limit):
    """A text as FuzzBytes::text(limit) reads it back."""
    assert len(value) <= limit
    out = bytearray([len(value)])
    for ch in value:
        cp = ord(ch)
        if cp < 0x80:
            out.append(cp)
        else:
            out += bytes([0x80 | (cp >> 16), (cp >> 8) & 0xFF, cp & 0xFF])
    return bytes(out)


XLSX_TEXTS = [
    "Anna", "Müller", "a\r\nb", "  padded  ", "tab\there", "_x0041_ literal", "<b>&amp;\"'</b>",
    "\x01\x1f controls", "東京都", "😀 smile", "\ufeff mark", "\ufffe\uffff nonchars", "",
    "=1+2", "0012", "1/1/24", "\u2028 line separator", "trailing\r",
]


def xlsx_seeds():
    # [sheets] then per sheet [name][cells] and per cell [where][row][col][text][long]
    layouts = [
        [("sheet1", [(0, 0, "Anna"), (0, 1, "Müller"), (1, 0, "a\r\nb")])],
        [("Kontakte", [(2, 3, t) for t in XLSX_TEXTS[:8]]), ("Daten 2", [(5, 1, "x")])],
        [("A", [(r, r % 7, XLSX_TEXTS[r % len(XLSX_TEXTS)]) for r in range(20)])],
        [("bad/name", [(0, 0, "falls back")]), ("Ok", []), ("ok", [(1, 1, "taken name")])],
    ]
    for number, sheets in enumerate(layouts):
        data = bytearray([len(sheets) - 1])
        for name, cells in sheets:
            data += text(name, 34)
            data.append(len(cells))
            for row, col, value in cells:
                data += bytes([1, row, col]) + text(value, 48) + bytes([1])
        write("xlsxroundtrip", "layout-%d" % number, bytes(data))
    # one far cell and one text at the length limit
    far = bytes([0]) + text("far", 34) + bytes([2])
    far += bytes([0]) + struct.pack("<I", 1048575) + struct.pack("<H", 16383) + text("last", 48) + bytes([1])
    far += bytes([1, 0, 0]) + text("long ", 48) + bytes([0, 0])
    write("xlsxroundtrip", "far-and-long", far)


def units(value, limit):
    """A text as raw UTF-16 code units, as fuzz_vcardfilename reads it with its first flag set."""
    data = value.encode("utf-16-le", errors="surrogatepass")
    assert len(data) // 2 <= limit
    return bytes([len(data) // 2]) + data


def vcard_file_name_seeds():
    # [as units] then first, last and company name, [row u32] [long index] [card index]
    names = [
        ("plain", ("Anna", "Müller", "Beispiel GmbH")),
        ("separators", ("a/b\\c", "..", "x:y*z?\"<>|")),
        ("dots", (".", "..", "...")),
        ("controls", ("\x01tab\there", "line\r\nend", "\x7f\x85del")),
        ("wide", ("東京都" * 20, "😀" * 40, "é" * 150)),
        ("empty", ("", "", "")),
    ]
    for label, (first, last, company) in names:
        data = bytes([0]) + b"".join(text(n, 160) for n in (first, last, company))
        write("vcardfilename", label, data + struct.pack("<I", 7) + bytes([0, 3]))
    lone = units("\ud800a\udfff", 160) + units("", 160) + units("x" * 150, 160)
    write("vcardfilename", "lone-surrogates",
          bytes([1]) + lone + struct.pack("<I", 4000000000) + bytes([1]) + struct.pack("<I", 99999))


# The order of fuzz_vcardwrite.cpp's kCompared, then kNotCompared.
CARD_FIELDS = [
    "first", "last", "additional", "title", "suffix", "company", "department", "office",
    "job", "home page", "business url", "home street", "home city", "home province",
    "home zip", "home country", "business street", "business city", "business province",
    "business zip", "business country", "categories",
]
NOT_COMPARED = ["geo", "gender", "skype", "xing", "facebook", "linkedin", "twitter"]


def card(version, to_notes, fields, notes="", other="", phones=(), mails=(), custom=(),
         birthday=None, photo=None):
    """A contact as fuzz_vcardwrite reads it from its input."""
    data = bytearray([version, 1 if to_notes else 0])
    for name in CARD_FIELDS:
        data += text(fields.get(name, ""), 40)
    for name in NOT_COMPARED:
        data += text(fields.get(name, ""), 24)
    data += text(notes, 80) + text(other, 40)
    data.append(len(phones))
    for label, number in phones:
        data += bytes([label]) + text(number, 24)
    data.append(len(mails))
    for label, address in mails:
        data += bytes([label]) + text(address, 32)
    data.append(len(custom))
    for name, value in custom:
        data += text(name, 16) + text(value, 24)
    if birthday:
        year, month, day = birthday
        data += bytes([1]) + struct.pack("<H", year - 1000) + bytes([month - 1, day - 1])
    else:
        data.append(0)
    if photo is not None:
        data += bytes([1]) + struct.pack("<H", len(photo)) + photo
    else:
        data.append(0)
    return bytes(data)


def vcard_write_seeds():
    anna = {
        "first": "Anna", "last": "Müller-Meier", "title": "Dr.", "company": "Acme, Inc.",
        "department": "Sales; EMEA", "job": "Engineer", "home page": "http://anna.example/?a=1,b=2",
        "home street": "Hauptstr. 1", "home city": "Berlin", "home zip": "10115",
        "home country": "Germany", "business city": "München", "categories": "Friends",
        "skype": "anna.m", "linkedin": "linkedin.example/anna",
        "geo": "48.2,16.3", "gender": "F",
    }
    phones = [(0, "+49 30 1"), (2, "+49 170 3"), (5, "+49 30 6")]
    mails = [(1, "anna@acme.example"), (0, "anna@home.example")]
    for version in range(3):
        write("vcardwrite", "anna-%d" % version,
              card(version, version != 1, anna, notes="Call after 5;\r\nC:\\new\\path",
                   other="Lager 3\r\nHof", phones=phones, mails=mails,
                   custom=[("Shoe size", "42")], birthday=(1980, 5, 17)))
    tricky = {
        "first": "a;b,c\\d", "last": "x:y", "company": "東京都", "job": "line\nend",
        "home street": "😀 street", "home city": "\u00a0 spaced ", "xing": "x\ty",
    }
    write("vcardwrite", "escapes",
          card(2, False, tricky, notes="\x01\x1f note", custom=[("Name:with;semi", "v;w,x")],
               photo=bytes(range(256))))
    write("vcardwrite", "empty", card(0, True, {}))


def csv_road_seeds():
    # [encoding][form] then the file: encoding below 0x80 is guessed, else the popup row
    # (encoding & 0x7F); form % 4 puts a "sep=" line first (none, comma, semicolon, tab) and
    # form // 4 wraps the bytes (as they are, UTF-8 mark, UTF-16LE or UTF-16BE with a mark).
    def row(name):
        return 0x80 | [n for n, _ in CATALOGUE].index(name)

    header = "First Name,Last Name,E-mail Address,Business Phone,Notes\r\n"
    people = 'Anna,Müller,anna@example.org,+49 30 1,"Call after 5, ""not"" before"\r\n' \
             'Zoë,Åse,,,"two\r\nlines"\r\n'
    files = [
        ("guessed-utf8", 0, 0, (header + people).encode("utf-8")),
        ("utf8-mark", 0, 4, (header + people).encode("utf-8")),
        ("chosen-utf8", row("UTF-8"), 0, (header + people).encode("utf-8")),
        ("guessed-windows-1252", 0, 0, "Name;Ort\r\nMüller;Köln, Altstadt\r\n".encode("cp1252")),
        ("chosen-koi8-r", row("KOI8-R"), 0, "Имя,Город\nАнна,Москва\n".encode("koi8_r")),
        ("semicolon-line", 0, 2, "a;b,c\r\n\"x;y\";z\r\n".encode("utf-8")),
        ("quoted-sep-line", 0, 0, b'"sep=\t"\r\nA\tB\n1\t2\n'),
        ("tabs-utf16le-mark", 0, 8, "Name\tTel\n東京\t03 1234\n".encode("utf-8")),
        ("utf16be-mark", 0, 12, (header + people).encode("utf-8")),
        ("utf16le-no-mark", 0, 0, (header + people).encode("utf-16-le")),
        ("utf32-no-mark", 0, 0, "a,b\r\nc,d\r\n".encode("utf-32-le")),
        ("wide-300", 0, 1, (",".join(str(c) for c in range(300)) + "\r\n1,2\r\n").encode()),
        ("blank-and-open-quote", 0, 0, b'a,b\r\n\r\n , \r\nc,"never closed\r\nd,e\r\n'),
        ("text-after-quote", 0, 0, b'"a"b,c\r\n"x""y" z,\n'),
        ("lone-cr-and-marks", 0, 0, b"\xef\xbb\xbf\xef\xbb\xbfa,b\rc,d\r\x00,\x7f\n"),
    ]
    for name, encoding, form, data in files:
        write("csvroad", name, bytes([encoding, form]) + data)


# Number format codes as the real-world workbooks write them, and some that reach further.
CELL_FORMAT_CODES = [
    "General", "#,##0.00", "YYYY\\-MM\\-DD", "dd/mm/yy", "dd/mm/yy\\ hh:mm", "m/d/yyyy\\ h:mm:ss;@",
    "[h]:mm:ss", "[mm]:ss.00", "0.00E+00", "##0.0E+0", "# ?/?", "# ??/16", "[$€-407] #,##0.00",
    "0%", "#,##0,,", "\"Nr. \"@", "[Red]0;[Blue]-0;\"zero\"", "yyyy-mm-dd hh:mm:ss.000",
    "_(* #,##0_);_(* (#,##0);_(* \"-\"??_);_(@_)", "000000000000000", "0.000000000000000000000",
    "[>=100]0;[<0]-0.0;0.00", "\\a\\b0*x", "dddd, mmmm d, yyyy AM/PM",
]


def cell_values():
    """A few values of each kind fuzz_cellformat reads."""
    out = bytearray()
    out += bytes([1]) + struct.pack("<IH", 123456789012345 & 0xFFFFFFFF, 123456789012345 >> 32)
    out += bytes([0x81]) + struct.pack("<IH", 4915123456 & 0xFFFFFFFF, 4915123456 >> 32)
    out += bytes([2]) + struct.pack("<i", -1234567) + bytes([3])
    out += bytes([3]) + struct.pack("<IH", 45292, 40000)
    out += bytes([4, 200])
    out += bytes([5, 2])
    out += bytes([0]) + struct.pack("<d", 0.1 + 0.2)
    return bytes(out)


def cell_format_seeds():
    # [locale][flags][format] then values; see fuzz/fuzz_cellformat.cpp.
    for format_id in range(50):
        write("cellformat", "builtin-%02d" % format_id,
              bytes([format_id % 10, format_id % 2, format_id]) + cell_values() + bytes([7]))
    for number, code in enumerate(CELL_FORMAT_CODES):
        write("cellformat", "code-%02d" % number,
              bytes([number % 10, 0, 0xC0]) + text(code, 96) + cell_values() + bytes([number]))


def main():
    encoding_seeds()
    csv_road_seeds()
    cell_format_seeds()
    xlsx_seeds()
    vcard_file_name_seeds()
    vcard_write_seeds()
    return 0


if __name__ == "__main__":
    sys.exit(main())
