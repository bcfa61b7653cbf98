# Writes county-formulas.xlsx: a workbook as a spreadsheet program saves it (shared strings, a number
# stored with 17 digits, an inline string, a skipped row, a second sheet that must not be read).
import zipfile

content_types = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>
</Types>"""
root_rels = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
workbook = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="公式" sheetId="1" r:id="rId7"/><sheet name="说明" sheetId="2" r:id="rId8"/></sheets>
</workbook>"""
workbook_rels = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId8" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/>
<Relationship Id="rId7" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/>
<Relationship Id="rId9" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>"""
strings = ["province", "city", "title", "unit", "style", "log", "a1", "c", "b", "n", "source",
           "河北", "正定县", "q", "lg", "正定县气象局"]
shared = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">' %
          (len(strings), len(strings)))
for s in strings:
    if s == "正定县":
        # a rich-text item with a phonetic run, as East Asian spreadsheets write them
        shared += '<si><r><t>正定</t></r><r><t>县</t></r><rPh sb="0" eb="2"><t>zhengding</t></rPh></si>'
    else:
        shared += "<si><t>%s</t></si>" % s
shared += "</sst>"
def s(col, row, index):
    return '<c r="%s%d" t="s"><v>%d</v></c>' % (col, row, index)
def n(col, row, value):
    return '<c r="%s%d"><v>%s</v></c>' % (col, row, value)
header = "".join(s(chr(ord("A") + i), 1, i) for i in range(11))
row3 = (s("A", 3, 11) + s("B", 3, 12) + '<c r="C3" t="inlineStr"><is><t>正定县公式</t></is></c>' + s("D", 3, 13) +
        n("E", 3, "1") + s("F", 3, 14) + n("G", 3, "1689") + n("H", 3, "0.81100000000000005") + n("I", 3, "7") +
        n("J", 3, "0.72899999999999998") + s("K", 3, 15))
row5 = (s("A", 5, 11) + '<c r="B5" t="inlineStr"><is><t>藁城区</t></is></c>' + s("D", 5, 13) + n("E", 5, "1") +
        s("F", 5, 14) + n("G", 5, "1689") + n("H", 5, "0.898") + n("I", 5, "-7") + n("J", 5, "0.729"))
sheet1 = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
          '<row r="1">%s</row><row r="3">%s</row><row r="5">%s</row></sheetData></worksheet>' % (header, row3, row5))
sheet2 = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
          '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>'
          '<row r="1"><c r="A1" t="inlineStr"><is><t>not this sheet</t></is></c></row></sheetData></worksheet>')
with zipfile.ZipFile("county-formulas.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("[Content_Types].xml", content_types)
    z.writestr("_rels/.rels", root_rels)
    z.writestr("xl/workbook.xml", workbook)
    z.writestr("xl/_rels/workbook.xml.rels", workbook_rels)
    z.writestr("xl/sharedStrings.xml", shared)
    z.writestr("xl/worksheets/sheet1.xml", sheet1)
    z.writestr("xl/worksheets/sheet2.xml", sheet2)
