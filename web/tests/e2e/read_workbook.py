"""Reads a workbook back as JSON for the end-to-end tests, with openpyxl, independent of the page's writer.

Usage: read_workbook.py WRITTEN RECALCULATED
WRITTEN is the file as the page wrote it (types, formats, formulas); RECALCULATED is the same file after
LibreOffice opened and saved it, which holds the results of the formulas.
"""
import datetime
import json
import sys
import warnings

import openpyxl

# The writer leaves out the optional list of named cell styles; openpyxl says so on every read.
warnings.filterwarnings("ignore", message="Workbook contains no default style")


def cell_json(cell, computed):
    value = cell.value
    if value is None:
        return None
    result = {"format": cell.number_format}
    if cell.data_type == "f":
        result.update(type="formula", formula=str(value).lstrip("="), value=computed)
    elif isinstance(value, datetime.datetime):
        result.update(type="date", value=value.date().isoformat())
    elif isinstance(value, datetime.time):
        result.update(type="time", value=value.strftime("%H:%M"))
    elif isinstance(value, (int, float)):
        result.update(type="number", value=value)
    else:
        result.update(type="text", value=str(value))
    return result


def main():
    written = openpyxl.load_workbook(sys.argv[1])
    recalculated = openpyxl.load_workbook(sys.argv[2], data_only=True)
    sheets = []
    for sheet in written.worksheets:
        results = recalculated[sheet.title]
        sheets.append({
            "name": sheet.title,
            "frozen": sheet.freeze_panes,
            "orientation": sheet.page_setup.orientation,
            "paperSize": sheet.page_setup.paperSize,
            "widths": {key: dimension.width for key, dimension in sheet.column_dimensions.items() if dimension.width},
            "rows": [[cell_json(cell, results[cell.coordinate].value) for cell in row] for row in sheet.iter_rows()],
        })
    json.dump({"sheets": sheets}, sys.stdout)


if __name__ == "__main__":
    main()
