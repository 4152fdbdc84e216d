#!/usr/bin/python3
# Makes the tiny .xls fixtures of the workbook tests (run once; the results are committed).
# Needs Debian's python3-xlwt.
import datetime
import os
import xlwt

here = os.path.dirname(os.path.abspath(__file__))


def book(date1904=False):
    wb = xlwt.Workbook(encoding="utf-8")
    wb.dates_1904 = date1904
    return wb


date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
datetime_style = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
time_style = xlwt.easyxf(num_format_str="hh:mm:ss")

# Two sheets, non-ASCII text, numbers, a date and a date-time, data from C3 on the first.
wb = book()
first = wb.add_sheet("Kontakte")
first.write(2, 2, "Name")
first.write(2, 3, "Stadt")
first.write(3, 2, "Müller")
first.write(3, 3, "Düsseldorf – Ørsted 東京")
first.write(4, 2, 42)
first.write(4, 3, 12.75)
first.write(5, 2, datetime.date(2024, 1, 1), date_style)
first.write(5, 3, datetime.datetime(2024, 1, 1, 18, 0, 0), datetime_style)
first.write(6, 2, xlwt.Formula("1+2"))
first.write(6, 3, datetime.time(18, 0, 0), time_style)
second = wb.add_sheet("Zweite")
second.write(0, 0, "zweite Seite")
wb.add_sheet("Leer")
wb.save(os.path.join(here, "two-sheets.xls"))

# The same date in a 1904 book.
wb = book(date1904=True)
sheet = wb.add_sheet("Sheet1")
sheet.write(0, 0, datetime.date(2024, 1, 1), date_style)
wb.save(os.path.join(here, "date1904.xls"))
