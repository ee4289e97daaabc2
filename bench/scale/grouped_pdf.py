#!/usr/bin/python3
"""The scripted peer of the benchmark: the rows of the detailed accumulated-values report by
concept read with one query and written as a grouped PDF with ReportLab (a group per concept and
period with its header and totals, a page header with "Pagina N de M").

    grouped_pdf.py DATABASE OUT.pdf      prints the rows and pages written
"""
import sqlite3
import sys

from reportlab.lib.pagesizes import letter
from reportlab.pdfgen import canvas

QUERY = """
SELECT A.CONCEPTO, T.DESCRIPCION, A.ANO, A.MES, A.PERIODO, P.DESCRIPCION, A.EMPLEADO,
       E.APELLIDO || ' ' || E.NOMBRE, A.HORAS, A.VALOR, T.TIPO, E.CCOSTO
FROM ACU A JOIN CPT T ON T.CONCEPTO = A.CONCEPTO
LEFT JOIN EMP E ON E.EMPLEADO = A.EMPLEADO
LEFT JOIN CPR P ON P.TIPO_NOM = A.TIPO_NOM AND P.CLASE_NOM = A.CLASE_NOM AND P.ANO = A.ANO
                AND P.MES = A.MES AND P.PERIODO = A.PERIODO
WHERE A.TIPO_NOM = '01' AND A.CLASE_NOM = '01'
  AND NOT ((SELECT MAX(VALOR) FROM VSV WHERE IDVARIABLE = 'Zelk:CtrolEspecie') = 'S'
       AND EXISTS (SELECT 1 FROM CVR V WHERE V.CONCEPTO = A.CONCEPTO AND V.VARIABLE_ = 'Especie'
                   AND TRIM(V.DATO) <> ''))
ORDER BY A.CONCEPTO, A.ANO, A.MES, A.PERIODO, A.EMPLEADO
"""

TOP, BOTTOM, LINE = 700, 60, 11


def layout(rows):
    """The lines of the report in order: ('head', ...), ('row', ...), ('foot', ...)."""
    key = None
    sums = [0.0, 0.0, 0.0]
    for r in rows:
        k = (r[0], r[2], r[3], r[4])
        if k != key:
            if key is not None:
                yield ('foot', key, sums)
            key, sums = k, [0.0, 0.0, 0.0]
            yield ('head', r)
        dev, ded = (r[9], 0.0) if r[10] == '1' else (0.0, r[9])
        sums[0] += r[8]
        sums[1] += dev
        sums[2] += ded
        yield ('row', r, dev, ded)
    if key is not None:
        yield ('foot', key, sums)


def pages_of(lines):
    """Page breaks: a line that does not fit starts a page; a head never ends one."""
    y, pages = TOP, 1
    for kind, *_ in lines:
        need = 2 * LINE if kind == 'head' else LINE
        if y - need < BOTTOM:
            pages += 1
            y = TOP
        y -= need
    return pages


def main():
    db, out = sys.argv[1], sys.argv[2]
    rows = sqlite3.connect(db).execute(QUERY).fetchall()
    lines = list(layout(rows))
    total = pages_of(lines)
    c = canvas.Canvas(out, pagesize=letter, pageCompression=1)
    page, y = 0, 0

    def new_page():
        nonlocal page, y
        if page:
            c.showPage()
        page += 1
        y = TOP
        c.setFont('Helvetica-Bold', 9)
        c.drawString(54, 760, 'Acumulados por Concepto')
        c.setFont('Helvetica', 7)
        c.drawString(54, 748, 'Detallado')
        c.drawRightString(558, 760, 'Pagina %5d de %5d' % (page, total))
        c.drawString(54, 724, 'Empleado')
        c.drawString(110, 724, 'Apellido  Nombre')
        c.drawRightString(330, 724, 'Horas')
        c.drawRightString(400, 724, 'Devengados')
        c.drawRightString(470, 724, 'Deduciones')
        c.drawString(480, 724, 'Centro de Costo')
        c.line(54, 718, 558, 718)

    new_page()
    for item in lines:
        kind = item[0]
        need = 2 * LINE if kind == 'head' else LINE
        if y - need < BOTTOM:
            new_page()
        if kind == 'head':
            r = item[1]
            c.setFont('Helvetica-Bold', 7)
            c.drawString(54, y - LINE, 'Concepto : %s  %s' % (r[0], r[1]))
            c.drawString(340, y - LINE, 'Periodo : %s/%s/%s  %s' % (r[2], r[3], r[4], r[5] or ''))
            c.setFont('Helvetica', 7)
        elif kind == 'row':
            _, r, dev, ded = item
            c.drawString(54, y - LINE, r[6])
            c.drawString(110, y - LINE, (r[7] or '')[:35])
            c.drawRightString(330, y - LINE, '%.2f' % r[8])
            c.drawRightString(400, y - LINE, '%.0f' % dev)
            c.drawRightString(470, y - LINE, '%.0f' % ded)
            c.drawString(480, y - LINE, r[11] or '')
        else:
            _, key, sums = item
            c.setFont('Helvetica-Bold', 7)
            c.drawString(110, y - LINE, 'Total Concepto %s' % key[0])
            c.drawRightString(330, y - LINE, '%.2f' % sums[0])
            c.drawRightString(400, y - LINE, '%.2f' % sums[1])
            c.drawRightString(470, y - LINE, '%.2f' % sums[2])
            c.setFont('Helvetica', 7)
        y -= need
    c.showPage()
    c.save()
    print(len(rows), page)


if __name__ == '__main__':
    main()
