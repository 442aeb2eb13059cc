"""Seeds for xlsx_workbook_fuzz from the test templates (tests/data/excel):
each .xlsx as it is and as a part list (name NUL content NUL ...), the .xls
templates converted by LibreOffice when soffice is at hand, a zip bomb and
damaged zips.  Usage: xlsx_workbook_seeds.py OUT_DIR"""
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
data = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "excel")
books = sorted(glob.glob(os.path.join(data, "*.xlsx")))
work = tempfile.mkdtemp()
try:
    if shutil.which("soffice"):
        for xls in sorted(glob.glob(os.path.join(data, "*.xls"))):
            subprocess.run(["soffice", "-env:UserInstallation=file://" + os.path.join(work, "profile"), "--headless",
                            "--norestore", "--convert-to", "xlsx", "--outdir", work, xls],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False, timeout=120)
        books += sorted(glob.glob(os.path.join(work, "*.xlsx")))
    for n, book in enumerate(books):
        name = "%d_%s" % (n, os.path.basename(book))
        shutil.copy(book, os.path.join(out, name))
        with zipfile.ZipFile(book) as z, open(os.path.join(out, name + ".parts"), "wb") as parts:
            for member in z.namelist():
                parts.write(member.encode() + b"\0" + z.read(member) + b"\0")
finally:
    shutil.rmtree(work)

form = os.path.join(data, "form.xlsx")
with zipfile.ZipFile(form) as source, zipfile.ZipFile(os.path.join(out, "bomb.xlsx"), "w", zipfile.ZIP_DEFLATED) as bomb:
    for member in source.namelist():
        content = source.read(member)
        if member == "xl/worksheets/sheet1.xml":
            content = b" " * (80 << 20)  # unpacks past the part limit
        bomb.writestr(member, content)
raw = open(form, "rb").read()
open(os.path.join(out, "damaged_cut.xlsx"), "wb").write(raw[: len(raw) // 2])
flipped = bytearray(raw)
flipped[len(flipped) // 3] ^= 0xFF
open(os.path.join(out, "damaged_flip.xlsx"), "wb").write(bytes(flipped))
