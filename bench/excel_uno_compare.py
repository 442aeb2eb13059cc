"""The fill of bench/excel_bench.cpp driven cell by cell through LibreOffice's
UNO automation (the Linux counterpart of driving Excel over OLE): load the
template, read every cell's formula, write the replaced text, save. Prints the
mean time per form. Run after excel_bench (it makes the template):
  /usr/bin/python3 bench/excel_uno_compare.py [/tmp/vesk_excel_bench/template.xlsx] [forms]
Needs python3-uno and soffice."""
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

import uno
from com.sun.star.beans import PropertyValue

template = sys.argv[1] if len(sys.argv) > 1 else "/tmp/vesk_excel_bench/template.xlsx"
forms = int(sys.argv[2]) if len(sys.argv) > 2 else 10


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


with socket.socket() as s:
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
profile = tempfile.mkdtemp()
office = subprocess.Popen(["soffice", f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
                           f"--accept=socket,host=127.0.0.1,port={port};urp;"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
try:
    resolver = uno.getComponentContext().ServiceManager.createInstanceWithContext(
        "com.sun.star.bridge.UnoUrlResolver", uno.getComponentContext())
    for _ in range(600):
        try:
            ctx = resolver.resolve(f"uno:socket,host=127.0.0.1,port={port};urp;StarOffice.ComponentContext")
            break
        except Exception:
            time.sleep(0.1)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    marker = re.compile(r"##[^#]*#[^#]*#")
    out = uno.systemPathToFileUrl(os.path.join(profile, "filled.xlsx"))
    times = []
    for _ in range(forms):
        start = time.perf_counter()
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(template)), "_blank", 0,
                                           (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for row in range(40):
            for column in range(11):
                cell = sheet.getCellByPosition(column, row)
                text = cell.getFormula()
                if "##" in text:
                    cell.setString(marker.sub(lambda m: "значение " + m.group(0)[9:-1], text))
        doc.storeToURL(out, (prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
        times.append(time.perf_counter() - start)
    print(f"UNO fill, load to save: {sum(times) / len(times) * 1000:.0f} ms per form (mean of {forms})")
finally:
    office.terminate()
    office.wait()
