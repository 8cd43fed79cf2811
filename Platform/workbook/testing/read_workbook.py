#!/usr/bin/python3
"""Prints what a saved workbook holds, one tab-separated line per fact, for
the tests of the workbook layer and of the exports (python3-openpyxl):

  sheet     <name>  <1 when active, else 0>
  selection <sheet> <area, as A1 or A1:E1>
  merge     <sheet> <area>
  column    <sheet> <letter> <width, as written in the file>
  cell      <sheet> <cell> <type s|n> <bold 0|1> <font colour RRGGBB or -> <horizontal or -> <vertical or -> <value>

Cells without a value are left out. Tabs, line ends and backslashes in a
text are written as \\t, \\n, \\r and \\\\.

Texts are read as spreadsheet programs read them: every "_xHHHH_" of the
file is its character (openpyxl itself keeps the escape as it stands and
drops every "x005F_").
"""
import re
import sys

import openpyxl
import openpyxl.reader.excel
import openpyxl.utils
from openpyxl.cell.text import Text
from openpyxl.xml.constants import SHEET_MAIN_NS
from openpyxl.xml.functions import iterparse

ESCAPE = re.compile("_x([0-9A-Fa-f]{4})_")


def read_string_table(xml_source):
    strings = []
    tag = "{%s}si" % SHEET_MAIN_NS
    for _, node in iterparse(xml_source):
        if node.tag == tag:
            text = Text.from_tree(node).content
            strings.append(ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), text))
            node.clear()
    return strings


openpyxl.reader.excel.read_string_table = read_string_table


def escaped(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def colour(font):
    if font is None or font.color is None or font.color.type != "rgb" or font.color.rgb is None:
        return "-"
    return str(font.color.rgb)[-6:]


def main(path):
    book = openpyxl.load_workbook(path)
    out = []
    for sheet in book.worksheets:
        out.append("sheet\t%s\t%d" % (sheet.title, 1 if sheet is book.active else 0))
        for selection in sheet.sheet_view.selection:
            if selection.sqref is not None:
                out.append("selection\t%s\t%s" % (sheet.title, selection.sqref))
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            if not dimension.customWidth or dimension.width is None:
                continue
            first = dimension.min or openpyxl.utils.column_index_from_string(letter)
            last = dimension.max or first
            for index in range(first, last + 1):
                out.append("column\t%s\t%s\t%r" % (sheet.title, openpyxl.utils.get_column_letter(index),
                                                     float(dimension.width)))
        for area in sheet.merged_cells.ranges:
            out.append("merge\t%s\t%s" % (sheet.title, area.coord))
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                value = cell.value
                if isinstance(value, str):
                    kind, text = "s", value
                else:
                    kind, text = "n", repr(value)
                out.append("\t".join([
                    "cell", sheet.title, cell.coordinate, kind,
                    "1" if cell.font is not None and cell.font.b else "0",
                    colour(cell.font),
                    cell.alignment.horizontal or "-",
                    cell.alignment.vertical or "-",
                    escaped(text),
                ]))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8", "surrogatepass"))


if __name__ == "__main__":
    main(sys.argv[1])
