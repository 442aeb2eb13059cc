#!/usr/bin/env bash
# Makes the workbook templates of the Excel form tests: form.fods converted by
# LibreOffice headless to form.xls and form.xlsx, and form_checkbox.xlsx, the
# LibreOffice workbook with two legacy form-control check boxes added the way
# a spreadsheet program stores them, and form_checkbox.xls, form.fods with two
# form check boxes saved by LibreOffice through its UNO automation. Run from
# anywhere; needs soffice, /usr/bin/python3 and python3-uno.
set -euo pipefail
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
for format in xlsx xls; do
  soffice -env:UserInstallation=file://"$profile" --headless --convert-to "$format" form.fods >/dev/null
done
/usr/bin/python3 add_check_boxes.py form.xlsx form_checkbox.xlsx
/usr/bin/python3 make_checkbox_xls.py "$profile"
