"""Makes form_checkbox.xls: form.fods with two form check boxes, saved by
LibreOffice as an Excel 97 workbook the way a Windows template is stored:
"##POLIS#FLAG#" (label "Флаг", ticked, linked to E1) and "##POLIS#OTHER#"
(label "Другое", unticked). Needs soffice and python3-uno.
Usage: make_checkbox_xls.py PROFILE_DIR"""
import os
import subprocess
import sys
import time

import uno
from com.sun.star.awt import Point, Size
from com.sun.star.beans import NamedValue, PropertyValue
from com.sun.star.table import CellAddress


def prop(name, value):
    p = PropertyValue()
    p.Name, p.Value = name, value
    return p


here = os.path.dirname(os.path.abspath(__file__))
pipe = "vesk_checkbox_xls_%d" % os.getpid()
office = subprocess.Popen(["soffice", "-env:UserInstallation=file://" + os.path.abspath(sys.argv[1]), "--headless",
                           "--invisible", "--norestore", "--accept=pipe,name=%s;urp;" % pipe],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(300):
        try:
            context = resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
            break
        except Exception:
            time.sleep(0.1)
    desktop = context.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", context)
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.join(here, "form.fods")), "_blank", 0,
                                       (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    for n, (name, label, state, link) in enumerate([("##POLIS#FLAG#", "Флаг", 1, (4, 0)),
                                                    ("##POLIS#OTHER#", "Другое", 0, None)]):
        shape = doc.createInstance("com.sun.star.drawing.ControlShape")
        shape.Position, shape.Size = Point(12000, 1000 + 1000 * n), Size(4000, 700)
        model = doc.createInstance("com.sun.star.form.component.CheckBox")
        model.Name, model.Label = name, label
        shape.Control = model
        sheet.DrawPage.add(shape)
        if link:
            address = CellAddress()
            address.Sheet, address.Column, address.Row = 0, link[0], link[1]
            arg = NamedValue()
            arg.Name, arg.Value = "BoundCell", address
            binding = doc.createInstanceWithArguments("com.sun.star.table.CellValueBinding", (arg,))
            model.setValueBinding(binding)
        model.State = state  # after the binding, which writes it to the cell
    doc.storeToURL(uno.systemPathToFileUrl(os.path.join(here, "form_checkbox.xls")), (prop("FilterName", "MS Excel 97"),))
    doc.close(True)
    desktop.terminate()
finally:
    office.wait(timeout=60)
