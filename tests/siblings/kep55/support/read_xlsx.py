"""Prints the first sheet of an .xlsx file as JSON, as openpyxl reads it."""
import datetime
import json
import sys

import openpyxl


def last_row():
    """--last: only the number of rows and the values of the last one (for very large sheets)."""
    sheet = openpyxl.load_workbook(sys.argv[2], read_only=True).worksheets[0]
    last = None
    for row in sheet.iter_rows(min_row=sheet.max_row, values_only=True):
        last = list(row)
    print(json.dumps({"max_row": sheet.max_row, "last": last}))


def main():
    if sys.argv[1] == "--last":
        last_row()
        return
    book = openpyxl.load_workbook(sys.argv[1])
    sheet = book.worksheets[0]
    rows = []
    for row in sheet.iter_rows():
        cells = []
        for cell in row:
            value = cell.value
            if value is None:
                cells.append(None)
                continue
            if isinstance(value, datetime.datetime):
                kind, value = "date", value.date().isoformat()
            elif isinstance(value, bool):
                kind = "bool"
            elif isinstance(value, (int, float)):
                kind = "number"
            else:
                kind = "string"
            cells.append({"kind": kind, "value": value, "format": cell.number_format,
                          "data_type": cell.data_type})
        rows.append(cells)
    print(json.dumps({"sheets": book.sheetnames, "title": book.properties.title,
                      "rows": rows}, ensure_ascii=False))


main()
