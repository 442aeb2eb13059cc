#!/usr/bin/python3
"""Writes the small KLADR, STREET and DOMA tables the KLADR tests import.

The published layout: dBASE III, language-driver byte 0, CP866 text, every
field character (see ../../../docs/modules.md, section KLADR).
SOCRBASE and ALTNAMES are the real tables in ../kladr.

Contents, by level:
  regions      77 Москва г, 50 Московская обл, 23 Краснодарский край,
               83 Ненецкий АО, 01 Адыгея Респ
  region 50    district 002 Истринский р-н, city 001 Химки г (and its
               old row, actuality 51)
  district 002 city Истра г; settlements in mixed letter case for the
               Jet name order: архангельское, Ежово, Ёлкино, Жуково, Зорино
  region 77    city Зеленоград г
  Химки        streets Ленина ул (index 141400), Мира пр-кт (no index),
               Д'Артаньяна ул, and Сталина ул (an old name, actuality 01)
  Москва       street Тверская ул
DOMA holds the awkward house lists: odd and even ranges, a lone number, a
letter, fractions, building numbers, an empty item, "10-", an unclosed
bracket, lower-case range marks.

Run it from this folder to rewrite the three .DBF files.
"""

import struct

KLADR_FIELDS = [("NAME", 40), ("SOCR", 10), ("CODE", 13), ("INDEX", 6), ("GNINMB", 4), ("UNO", 4),
                ("OCATD", 11), ("STATUS", 1)]
STREET_FIELDS = [("NAME", 40), ("SOCR", 10), ("CODE", 17), ("INDEX", 6), ("GNINMB", 4), ("UNO", 4),
                 ("OCATD", 11)]
DOMA_FIELDS = [("NAME", 40), ("KORP", 10), ("SOCR", 10), ("CODE", 19), ("INDEX", 6), ("GNINMB", 4),
               ("UNO", 4), ("OCATD", 11)]

KLADR = [
    ("Москва", "г", "7700000000000", "", "7700", "", "45000000000", "0"),
    ("Московская", "обл", "5000000000000", "", "5000", "", "46000000000", "0"),
    ("Краснодарский", "край", "2300000000000", "350000", "2300", "", "03000000000", "0"),
    ("Ненецкий", "АО", "8300000000000", "166000", "2983", "", "11100000000", "0"),
    ("Адыгея", "Респ", "0100000000000", "385000", "0100", "", "79000000000", "0"),
    ("Истринский", "р-н", "5000200000000", "143500", "5017", "", "46218000000", "0"),
    ("Химки", "г", "5000000100000", "141400", "5047", "", "46483000000", "0"),
    ("Химки-Старые", "г", "5000000100051", "141400", "5047", "", "46483000000", "0"),
    ("Истра", "г", "5000200100000", "143500", "5017", "", "46218501000", "0"),
    ("архангельское", "с", "5000200000100", "143510", "5017", "", "46218000001", "0"),
    ("Ежово", "д", "5000200000200", "", "5017", "", "46218000002", "0"),
    ("Ёлкино", "д", "5000200000300", "143512", "5017", "", "46218000003", "0"),
    ("Жуково", "д", "5000200000400", "143513", "5017", "", "46218000004", "0"),
    ("Зорино", "д", "5000200000500", "143514", "5017", "", "46218000005", "0"),
    ("Зеленоград", "г", "7700000100000", "124460", "7735", "", "45272000000", "0"),
]

STREET = [
    ("Ленина", "ул", "50000001000000100", "141400", "5047", "", "46483000000"),
    ("Мира", "пр-кт", "50000001000000200", "", "5047", "", "46483000000"),
    ("Д'Артаньяна", "ул", "50000001000000300", "141403", "5047", "", "46483000000"),
    ("Сталина", "ул", "50000001000000101", "141400", "5047", "", "46483000000"),
    ("Тверская", "ул", "77000000000000100", "125009", "7710", "", "45286585000"),
]

DOMA = [
    ("Н(1-15),Ч(2-20),25", "", "ДОМ", "5000000100000010001", "141401", "5047", "", "46483000000"),
    ("25А", "", "ДОМ", "5000000100000010002", "141402", "5047", "", "46483000000"),
    ("10-,Н(31-35,12к2,8/2", "", "ДОМ", "5000000100000020001", "141410", "5047", "", "46483000000"),
    ("1-9,,н(21-29),ч(40-50),12СТР2", "", "ДОМ", "5000000100000020002", "141411", "5047", "", "46483000000"),
    ("1,3,5,7", "", "ДОМ", "7700000000000010001", "125009", "7710", "", "45286585000"),
]


def write(path, fields, rows):
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(width for _, width in fields)
    out = bytearray(struct.pack("<BBBBIHH", 0x03, 110, 1, 15, len(rows), header_length, record_length))
    out += bytes(20)  # reserved; byte 29 (language driver) stays 0
    for name, width in fields:
        out += name.encode("ascii").ljust(11, b"\0") + b"C" + bytes(4) + bytes([width, 0]) + bytes(14)
    out += b"\r"
    for row in rows:
        out += b" "
        for (_, width), value in zip(fields, row):
            data = value.encode("cp866")
            assert len(data) <= width, value
            out += data.ljust(width, b" ")
    out += b"\x1a"
    with open(path, "wb") as f:
        f.write(out)


write("KLADR.DBF", KLADR_FIELDS, KLADR)
write("STREET.DBF", STREET_FIELDS, STREET)
write("DOMA.DBF", DOMA_FIELDS, DOMA)
