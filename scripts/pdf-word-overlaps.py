#!/usr/bin/env python3
"""Lists the words whose boxes overlap on the pages of PDFs (pdftotext -bbox-layout from poppler-utils):
scripts/pdf-word-overlaps.py FILE.pdf ...  (exit code 1 when any overlap). Used to check printouts by hand."""
import subprocess, sys, xml.etree.ElementTree as ET
def words(pdf):
    out = subprocess.run(['pdftotext', '-bbox-layout', pdf, '-'], capture_output=True, text=True).stdout
    out = out[out.index('<doc'):out.index('</doc>') + 6]
    root = ET.fromstring(out.replace('xmlns="http://www.w3.org/1999/xhtml"', ''))
    for n, page in enumerate(root.iter('page')):
        ws = []
        for w in page.iter('word'):
            ws.append((float(w.get('xMin')), float(w.get('yMin')), float(w.get('xMax')), float(w.get('yMax')), w.text))
        yield n + 1, ws
def overlaps(pdf, slack=0.3):
    found = []
    for n, ws in words(pdf):
        for i in range(len(ws)):
            a = ws[i]
            for b in ws[i + 1:]:
                if a[0] + slack < b[2] and b[0] + slack < a[2] and a[1] + slack < b[3] and b[1] + slack < a[3]:
                    found.append((n, a[4], b[4], a[:4], b[:4]))
    return found
if __name__ == '__main__':
    bad = 0
    for pdf in sys.argv[1:]:
        for o in overlaps(pdf):
            bad += 1
            print(pdf, 'page', o[0], repr(o[1]), repr(o[2]), ['%.1f' % v for v in o[3]], ['%.1f' % v for v in o[4]])
    sys.exit(1 if bad else 0)
