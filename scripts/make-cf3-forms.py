#!/usr/bin/env python3
"""Writes the CF3 print template (resources/templates/frp_CF3.json) and our own drawings of the
blank CF3, November 2013 edition (resources/forms/cf3-part1.svg, cf3-part2.svg), from one table.

Every value box of the template is placed where a scan of the form has its box; the drawing puts a
printed box (an element with an id) around each, and the template names that id in "box", so the
registration test can prove each value lies inside its box. Run it after changing a position.
Millimetres from the sheet's top-left corner (legal paper, no margins)."""
import json, os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
W, H = 215.9, 355.6


class Sheet:
    def __init__(self, name, background):
        self.name, self.background = name, background
        self.objects, self.shapes, self.texts = [], [], []

    # ---- template values, each with its printed box
    def value(self, name, rect, binding, box, label, pad=(0.4, 0.4), size=None, align=None, valign=None,
              wrap=False, boxrect=None):
        """A value box: it shrinks its text before anything is cut, and a cut is told by its label."""
        o = {"type": "text", "name": name, "rect": [round(v, 2) for v in rect], "text": binding}
        if size:
            o["font"] = {"size": size}
        if align:
            o["align"] = align
        if valign:
            o["valign"] = valign
        if wrap:
            o["wrap"] = True
        o["shrink"] = True
        o["label"] = label
        o["box"] = box
        self.objects.append(o)
        x, y, w, h = rect
        if boxrect is None:
            boxrect = (x - pad[0], y - pad[1], w + 2 * pad[0], h + 2 * pad[1])
        if boxrect is not False:
            self.rect(boxrect, box)

    def mark(self, name, rect, field, box, size):
        self.objects.append({"type": "mark", "name": name, "rect": [round(v, 2) for v in rect], "field": field,
                             "font": {"size": size}, "box": box})
        x, y, w, h = rect
        self.rect((x - 0.3, y - 0.3, w + 0.6, h + 0.6), box, 0.25)

    # ---- drawing
    def rect(self, r, id=None, width=0.2, fill=None):
        self.shapes.append((r, id, width, fill))

    def line(self, x1, y1, x2, y2, width=0.2):
        self.shapes.append((("line", x1, y1, x2, y2), None, width, None))

    def text(self, x, y, s, size=2.2, bold=False, anchor=None, italic=False, fill=None):
        self.texts.append((x, y, s, size, bold, anchor, italic, fill))

    def svg(self, title):
        out = ['<?xml version="1.0" encoding="UTF-8"?>',
               '<!-- %s: our own drawing of the blank form (PhilHealth CF3, revised November 2013).' % title,
               '     Millimetres of the whole legal sheet (the template prints it with no margins). Every box a',
               '     printed value goes into carries an id; frp_CF3.json names it in the value\'s "box".',
               '     Written by scripts/make-cf3-forms.py. -->',
               '<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" width="%smm" height="%smm" '
               'viewBox="0 0 %s %s">' % (W, H, W, H),
               '<g fill="none" stroke="#000" stroke-width="0.2">']
        for shape, id, width, fill in self.shapes:
            attrs = ''
            if id:
                attrs += ' id="%s"' % id
            if width != 0.2:
                attrs += ' stroke-width="%s"' % width
            if fill:
                attrs += ' fill="%s" stroke="none"' % fill
            if shape[0] == "line":
                _, x1, y1, x2, y2 = shape
                out.append('<line x1="%s" y1="%s" x2="%s" y2="%s"%s/>' % (r2(x1), r2(y1), r2(x2), r2(y2), attrs))
            else:
                x, y, w, h = shape
                out.append('<rect%s x="%s" y="%s" width="%s" height="%s"/>' % (attrs, r2(x), r2(y), r2(w), r2(h)))
        out.append('</g>')
        out.append('<g font-family="Arial" fill="#000" stroke="none">')
        for x, y, s, size, bold, anchor, italic, fill in self.texts:
            attrs = ' font-size="%s"' % size
            if bold:
                attrs += ' font-weight="bold"'
            if italic:
                attrs += ' font-style="italic"'
            if anchor:
                attrs += ' text-anchor="%s"' % anchor
            if fill:
                attrs += ' fill="%s"' % fill
            s = s.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;')
            out.append('<text x="%s" y="%s"%s>%s</text>' % (r2(x), r2(y), attrs, s))
        out.append('</g>')
        out.append('</svg>')
        return '\n'.join(out) + '\n'

    def page(self):
        return {"name": self.name, "paper": [W, H], "margins": [0, 0, 0, 0], "background": self.background,
                "backgroundOnSheet": True, "objects": self.objects}


def r2(v):
    return ('%.2f' % v).rstrip('0').rstrip('.')


def digits(sheet, prefix, source, fields, lefts, top, w, h, box, label, size=None):
    """One character per box; a box is as wide as the form's step to the next box."""
    for i, (f, left) in enumerate(zip(fields, lefts)):
        width = w if i + 1 == len(lefts) else min(w, lefts[i + 1] - left)
        sheet.value(prefix + f, (left, top, width, h),
                    '[%s."%s"]' % (source, f), '%s-%d' % (box, i + 1), label, size=size, align="center", valign="center",
                    boxrect=(left, top - 0.4, width, h + 0.8))


def date_fields(p):
    return [p + s for s in ("M1", "M2", "D1", "D2", "Y1", "Y2", "Y3", "Y4")]


def date_captions(sheet, lefts, top, h):
    """mm / dd / yyyy under a row of date boxes."""
    sheet.text((lefts[0] + lefts[1] + 4) / 2, top + h + 2.3, "month", 1.6, anchor="middle")
    sheet.text((lefts[2] + lefts[3] + 4) / 2, top + h + 2.3, "day", 1.6, anchor="middle")
    sheet.text((lefts[4] + lefts[7] + 4) / 2, top + h + 2.3, "year", 1.6, anchor="middle")


def header(s, part):
    s.rect((6, 6, 34, 14), width=0.3)
    s.text(23, 14.5, "PhilHealth", 5.2, bold=True, anchor="middle")
    s.text(23, 18.3, "Your Partner in Health", 1.9, italic=True, anchor="middle")
    s.text(108, 9.5, "Republic of the Philippines", 2.3, anchor="middle")
    s.text(108, 13.5, "PHILIPPINE HEALTH INSURANCE CORPORATION", 3.1, bold=True, anchor="middle")
    s.text(108, 16.8, "Citystate Centre, 709 Shaw Boulevard, Pasig City", 2, anchor="middle")
    s.text(108, 19.5, "www.philhealth.gov.ph", 2, anchor="middle")
    s.text(192, 12.4, "CF3", 7, bold=True, anchor="middle")
    s.text(192, 16.6, "(Claim Form 3)", 2.4, anchor="middle")
    s.text(192, 19.3, "Revised November 2013", 1.9, anchor="middle")
    s.text(209.5, 4.6, "This form may be reproduced and is NOT FOR SALE", 1.7, anchor="end")
    s.rect((5, 22.5, 205.9, 4), fill="#000")
    s.text(7, 25.6, part, 2.7, bold=True, fill="#fff")


# ================================================================ page 1, part I
p1 = Sheet("Page1", "cf3-part1")
header(p1, "PART I - PATIENT'S CLINICAL RECORD")
p1.rect((5, 22.5, 205.9, 328.5), width=0.3)
p1.text(7, 31, "IMPORTANT REMINDERS: Please fill out all required fields. Write in capital letters. "
        "This form is required for all maternity care package claims.", 1.8)
p1.text(7, 33.8, "All information, fields and tick boxes in this form are necessary. "
        "Claim forms with incomplete information shall not be processed.", 1.8)

# 1. PAN
p1.text(8, 60.4, "1. PhilHealth Accreditation No. (PAN) - Institutional Health Care Provider:", 2.2)
for i, left in enumerate([100.5, 106.0, 112.0, 118.3, 124.3, 130.3, 136.0, 142.0, 148.0]):
    p1.value('memoACC%d' % (i + 1), (left, 57.2, 5, 4), '[db_HCI."ACC%d"]' % (i + 1), 'i1-pan-%d' % (i + 1),
             "Part I, 1. PhilHealth Accreditation No. (PAN)",
             align="center", valign="center", boxrect=(left - 0.25, 56.6, 5.5, 5.2))
p1.line(5, 65.5, 210.9, 65.5)

# 2. name, 3. chief complaint
p1.text(8, 69.5, "2. Name of Patient", 2.2)
p1.value("memoPatientName", (9.0, 73.0, 128, 4), '[db_IPD."PATNAME"]', "i2-patient-name", "Part I, 2. Name of Patient", wrap=True, boxrect=(8, 72, 131, 6))
p1.text(9, 80.6, "Last Name, First Name, Middle Name", 1.7, italic=True)
p1.line(146.5, 65.5, 146.5, 107.5)
p1.text(149, 69.5, "3. Chief Complaint / Reason for Admission:", 2.2)
p1.value("memoChiefComplaint", (152.0, 71.8, 55, 33), '[db_HospRec."CHIEFCOMPLAINT"]', "i3-chief-complaint",
         "Part I, 3. Chief Complaint / Reason for Admission", wrap=True, boxrect=(151, 71, 57, 35))

# 4. admitted, 5. discharged
adm_lefts = [36.3, 40.0, 50.0, 54.0, 64.0, 68.0, 72.2, 76.1]
p1.text(8, 88.6, "4. Date Admitted:", 2.2)
digits(p1, "memo", "db_Patient", date_fields("ADM"), adm_lefts, 85.6, 4, 4, "i4-date-admitted",
       "Part I, 4. Date Admitted")
date_captions(p1, adm_lefts, 85.6, 4)
p1.text(89, 88.6, "Time Admitted:", 2.2)
p1.value("memoAdmTimeAm", (108.7, 85.7, 13, 4), '[db_Patient."ADMTIME"]', "i4-time-am", "Part I, 4. Time Admitted", align="center",
         valign="center")
p1.text(122.1, 88.6, "AM", 2.0)
p1.value("memoAdmTimePm", (126.7, 86.0, 13, 4), '[db_Patient."ADMTIMEPM"]', "i4-time-pm", "Part I, 4. Time Admitted", align="center",
         valign="center")
p1.text(140.1, 88.9, "PM", 2.0)
p1.text(8, 100.0, "5. Date Discharged:", 2.2)
digits(p1, "memo", "db_Patient", date_fields("DIS"), adm_lefts, 97.0, 4, 4, "i5-date-discharged",
       "Part I, 5. Date Discharged")
date_captions(p1, adm_lefts, 97.0, 4)
p1.text(89, 100.0, "Time Discharged:", 2.2)
p1.value("memoDisTimeAm", (108.9, 97.0, 13, 4), '[db_Patient."DISTIME"]', "i5-time-am", "Part I, 5. Time Discharged", align="center",
         valign="center")
p1.text(122.3, 100.0, "AM", 2.0)
p1.value("memoDisTimePm", (126.7, 97.3, 13, 4), '[db_Patient."DISTIMEPM"]', "i5-time-pm", "Part I, 5. Time Discharged", align="center",
         valign="center")
p1.text(140.1, 100.2, "PM", 2.0)
p1.line(5, 107.5, 210.9, 107.5)

# 6. history
p1.text(8, 112.0, "6. Brief History of Present Illness / OB History:", 2.2)
p1.value("memoHistory", (9.0, 115.0, 198, 44), '[ds_OB."HISTORYOFPRESENTILLNESS"]', "i6-history",
         "Part I, 6. Brief History of Present Illness / OB History", wrap=True,
         boxrect=(8, 114, 200, 46))
p1.line(5, 161.5, 210.9, 161.5)

# 7. physical examination
p1.text(8, 165.0, "7. Physical Examination (Pertinent Findings per System)", 2.2, bold=True)
p1.text(9, 171.8, "General Survey:", 2.2)
p1.value("memoGenSurvey", (33.0, 167.0, 174, 8), '[ds_OB."GENSURVEY"]', "i7-general-survey", "Part I, 7. General Survey", wrap=True,
         boxrect=(32.5, 166.5, 175, 9))
p1.text(9, 179.0, "Vital Signs: BP:", 2.2)
for name, label, field, left, width, lx, told in (("memoBp", None, "BP", 40.3, 12, None, "BP"),
                                                  ("memoCr", "CR:", "HR", 58.0, 12, 53.3, "CR"),
                                                  ("memoRr", "RR:", "RR", 78.0, 14, 73.3, "RR"),
                                                  ("memoTemp", "Temperature:", "TEMP", 110.2, 12, 95.0, "Temperature")):
    if label:
        p1.text(lx, 179.0, label, 2.2)
    p1.value(name, (left, 176.0, width, 4), '[ds_OB."%s"]' % field, "i7-vital-" + field.lower(),
             "Part I, 7. Vital Signs: " + told, align="center",
             valign="center", boxrect=(left - 0.3, 175.5, width + 0.6, 5))
for name, label, field, top in (("memoHeent", "HEENT:", "HEENT", 186.2), ("memoChest", "Chest/Lungs:", "CHEST", 196.7),
                                ("memoCvs", "CVS:", "CVS", 206.7)):
    told = {"HEENT": "HEENT", "CHEST": "Chest/Lungs", "CVS": "CVS"}[field]
    p1.text(9, top + 3.2, label, 2.2)
    p1.value(name, (33.0, top, 91, 9), '[ds_OB."%s"]' % field, "i7-" + field.lower(), "Part I, 7. " + told, wrap=True,
             boxrect=(32.5, top - 0.3, 92, 9.6))
for name, label, field, top, h in (("memoAbdomen", "Abdomen:", "ABDOMEN", 176.6, 9),
                                   ("memoGu", "GU (IE):", "GENITOURINARY", 187.0, 9),
                                   ("memoSkin", "Skin/Extremities:", "SKIN", 196.2, 9.5),
                                   ("memoNeuro", "Neuro Examination:", "NEURO", 206.5, 10)):
    p1.text(134, top + 3.2, label, 2.2)
    p1.value(name, (162.0, top, 45, h), '[ds_OB."%s"]' % field, "i7-" + field.lower(), "Part I, 7. " + label[:-1],
             wrap=True,
             boxrect=(161.5, top - 0.3, 46, h + 0.5))
p1.line(5, 225.0, 210.9, 225.0)

# 8, 9
p1.text(8, 229.5, "8. Course in the Wards (attach additional sheets if necessary):", 2.2)
p1.value("memoCourse", (7.0, 233.0, 200, 49), '[db_DS."COURSEINTHEWARD"]', "i8-course", "Part I, 8. Course in the Wards",
         wrap=True,
         boxrect=(6.5, 232.5, 201, 50))
p1.text(8, 286.0, "9. Pertinent Laboratory and Diagnostic Findings: (CBC, Urinalysis, Fecalysis, X-ray, Biopsy, etc.)", 2.2)
p1.value("memoLabFindings", (7.0, 289.0, 200, 33), '[db_DS."PERTINENTLABFINDINGS"]', "i9-lab-findings",
         "Part I, 9. Pertinent Laboratory and Diagnostic Findings", wrap=True,
         boxrect=(6.5, 288.5, 201, 34))

# 10. disposition
p1.text(8, 334.0, "10. Disposition on Discharge:", 2.2)
for field, left, label in (("IMPROVED", 48.0, "Improved"), ("TRANSFERRED", 78.0, "Transferred"),
                           ("HAMA", 110.0, "HAMA"), ("ABSCONDED", 140.0, "Absconded"), ("EXPIRED", 165.3, "Expired")):
    p1.mark("mark" + field.capitalize(), (left, 330.0, 4, 5), "db_Patient." + field, "i10-" + field.lower(), 10)
    p1.text(left + 5.5, 334.0, label, 2.2)
p1.text(8, 343, "PhilHealth CF3 - Part I", 1.7, italic=True)

# ================================================================ page 2, part II
p2 = Sheet("Page2", "cf3-part2")
p2.rect((5, 6, 205.9, 4), fill="#000")
p2.text(7, 9.1, "PART II - MATERNITY CARE PACKAGE", 2.7, bold=True, fill="#fff")
p2.rect((5, 6, 205.9, 339), width=0.3)
p2.rect((5, 12.5, 205.9, 4), fill="#ddd")
p2.text(108, 15.5, "PRENATAL CONSULTATION", 2.5, bold=True, anchor="middle")

ipc = [67.5, 71.0, 77.9, 81.5, 89.0, 91.9, 94.9, 98.2]
p2.text(8, 30.5, "1. Initial Prenatal Consultation", 2.2)
digits(p2, "memo", "db_CF31", date_fields("IPC"), ipc, 27.5, 4, 4, "ii1-ipc", "Part II, 1. Initial Prenatal Consultation")
date_captions(p2, ipc, 27.5, 4)

p2.text(8, 38.0, "2. Clinical History and Physical Examination", 2.2, bold=True)
p2.text(10, 44.0, "a. Vital signs are normal", 2.2)
p2.mark("markVitalA", (76.7, 41.0, 4, 4), "db_CF31.VITAL_A", "ii2a-vital-signs", 9)
p2.text(10, 52.0, "b. Ascertain the present Pregnancy is low-Risk", 2.2)
p2.mark("markVitalB", (76.7, 49.0, 4, 4), "db_CF31.VITAL_B", "ii2b-low-risk", 9)
lmp = [118.9, 122.7, 129.9, 133.5, 140.4, 143.7, 147.2, 150.2]
p2.text(85, 44.0, "c. Menstrual History", 2.2)
p2.text(111.5, 44.0, "LMP:", 2.2)
digits(p2, "memo", "db_CF31", date_fields("LMP"), lmp, 41.0, 4, 4, "ii2c-lmp", "Part II, 2.c LMP")
p2.text(156, 44.0, "Age of Menarche:", 2.0)
p2.value("memoAom", (177.0, 40.3, 13, 4), '[db_CF3."CLIN_C_AOM"]', "ii2c-age-of-menarche", "Part II, 2.c Age of Menarche",
         align="center",
         valign="center", boxrect=(176.6, 39.9, 13.8, 4.8))
p2.text(85, 52.0, "d. Obstetric History", 2.2)
# each letter stands right before its box, clear of the box before it
for name, letter, field, left, width, told in (("memoGravida", "G", "CLIN_GRAVIDA", 119.0, 8, "Gravidity"),
                                               ("memoParity", "P", "CLIN_PARITY", 131.0, 8, "Parity"),
                                               ("memoFullTerm", "(T", "CLIN_FULLTERM", 143.0, 6, "Full Term"),
                                               ("memoPremature", "P", "CLIN_PREMATURE", 152.0, 6, "Premature"),
                                               ("memoAbortion", "A", "CLIN_ABORTION", 161.0, 6, "Abortion"),
                                               ("memoLiving", "L", "CLIN_LIVING", 170.0, 8, "Living")):
    p2.text(left - 0.4, 52.0, letter, 2.0, anchor="end")
    p2.value(name, (left, 49.0, width, 4), '[db_CF3."%s"]' % field, "ii2d-" + field[5:].lower(),
             "Part II, 2.d " + told, align="center", valign="center", boxrect=(left, 48.6, width, 4.8))
p2.text(178.6, 52.0, ")", 2.0)

p2.text(8, 63.0, "3. Obstetric risk", 2.2, bold=True)
p2.text(8, 66.0, "factors", 2.2, bold=True)
ob = ["a. Multiple pregnancy", "b. Ovarian cyst", "c. Myoma uteri", "d. Placenta previa",
      "e. History of 3 miscarriages", "f. History of stillbirth", "g. History of pre-eclampsia",
      "h. History of eclampsia", "i. Premature contraction"]
for i, label in enumerate(ob):
    left = [44.7, 93.5, 139.5][i // 3]
    top = [60.0, 65.0, 69.7][i % 3]
    letter = chr(ord('A') + i)
    p2.mark("markOB_" + letter, (left, top, 4, 4), "db_CF31.OB_" + letter, "ii3-ob-" + letter.lower(), 9)
    p2.text(left + 5.5, top + 3.1, label, 2.1)
p2.text(8, 83.0, "4. Medical/Surgical", 2.2, bold=True)
p2.text(8, 86.0, "risk factors", 2.2, bold=True)
med = ["a. Hypertension", "b. Heart Disease", "c. Diabetes", "d. Thyroid Disorder", "e. Obesity",
       "f. Moderate to severe asthma", "g. Epilepsy", "h. Renal disease", "i. Bleeding disorders"]
for i, label in enumerate(med):
    left = [44.7, 93.5, 139.5][i // 3]
    top = [80.0, 85.0, 89.7][i % 3]
    letter = chr(ord('A') + i)
    p2.mark("markMED_" + letter, (left, top, 4, 4), "db_CF31.MED_" + letter, "ii4-med-" + letter.lower(), 9)
    p2.text(left + 5.5, top + 3.1, label, 2.1)
for letter, top, lines in (("J", 80.0, ["j. History of previous", "cesarian section"]),
                           ("K", 85.0, ["k. History of uterine", "myomectomy"])):
    p2.mark("markMED_" + letter, (197.5, top, 4, 4), "db_CF31.MED_" + letter, "ii4-med-" + letter.lower(), 9)
    p2.text(196.6, top + 1.6, lines[0], 1.8, anchor="end")
    p2.text(196.6, top + 3.8, lines[1], 1.8, anchor="end")

p2.text(8, 100.5, "5. Admitting Diagnosis", 2.2, bold=True)
p2.value("memoAdmittingDiagnosis", (45.3, 97.3, 156, 7.6), '[db_IPD."ADMITINGDIAGNOSIS"]', "ii5-admitting-diagnosis",
         "Part II, 5. Admitting Diagnosis", wrap=True, boxrect=(44.8, 96.8, 157, 8.6))

p2.text(8, 108.0, "6. Delivery Plan", 2.2, bold=True)
p2.text(10, 115.0, "a. Orientation to MCP/Availment of Benefits", 2.2)
p2.text(80.2, 111.0, "yes", 1.7, anchor="middle")
p2.mark("markOrientYes", (77.7, 112.0, 5, 4), "db_CF31.ORIENT_YES", "ii6a-orientation-yes", 9)
p2.text(86.5, 111.0, "no", 1.7, anchor="middle")
p2.mark("markOrientNo", (84.0, 112.0, 5, 4), "db_CF31.ORIENT_NO", "ii6a-orientation-no", 9)
edod = [141.0, 144.4, 152.0, 155.4, 163.0, 166.1, 169.0, 172.1]
p2.text(98, 115.0, "b. Expected date of delivery", 2.2)
digits(p2, "memo", "db_CF31", date_fields("EDOD"), edod, 112.0, 3, 4, "ii6b-edod",
       "Part II, 6.b Expected date of delivery")
date_captions(p2, edod, 112.0, 4)

# 7. follow-up prenatal consultations: the grid
p2.text(8, 124.5, "7. Follow-up Prenatal Consultation", 2.2, bold=True)
month_lefts = [51.5, 65.7, 79.5, 93.0, 107.0, 120.7, 134.0, 148.0, 161.0, 175.0, 189.0]
value_lefts = [53.0, 67.3, 80.3, 94.0, 107.7, 122.0, 135.3, 149.0, 163.0, 176.7, 190.5]
edges = [m - 0.5 for m in month_lefts] + [203.6]
rows = [("a. Prenatal Consultation No.", 126.5, 131.8), ("b. Date of visits (mm/dd/yy)", 131.8, 136.65),
        ("c. AOG in weeks", 136.65, 141.5), ("d. Weight & Vital Signs:", 141.5, 145.6),
        ("d.1. Weight", 145.6, 150.5), ("d.2. Cardiac Rate", 150.5, 155.4), ("d.3. Respiratory Rate", 155.4, 160.15),
        ("d.4. Blood Pressure", 160.15, 164.75), ("d.5. Temperature", 164.75, 169.5)]
p2.rect((8, 126.5, edges[-1] - 8, 169.5 - 126.5), width=0.25)
for label, top, bottom in rows:
    p2.line(8, bottom, edges[-1], bottom, 0.15)
    p2.text(9, bottom - 1.3, label, 1.9)
for x in edges[:-1]:
    p2.line(x, 126.5, x, 169.5, 0.15)
ordinals = ["2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th", "11th", "12th"]
for c, v in enumerate(range(2, 13)):
    m = month_lefts[c]
    p2.text((edges[c] + edges[c + 1]) / 2, 130.3, ordinals[c], 2.1, bold=True, anchor="middle")
    for part, dx, x0, x1 in (("M", 0, m - 0.3, m + 4.35), ("D", 4.7, m + 4.35, m + 9.0), ("Y", 9.3, m + 9.0, m + 13.6)):
        name = "DOV%d%s" % (v, part)
        p2.value("memo" + name, (m + dx, 132.3, 4, 4), '[db_CF31."%s"]' % name,
                 "ii7b-visit%d-%s" % (v, {"M": "month", "D": "day", "Y": "year"}[part]),
                 "Part II, 7.b Date of visit, %s visit" % ordinals[c], size=7, align="center",
                 valign="bottom", boxrect=(x0, 131.95, x1 - x0, 4.55))
    vl = value_lefts[c]
    width = min(11.0, edges[c + 1] - 0.2 - vl)
    for row, field, top, (b0, b1), told in (("7c-aog", "AOG", 137.0, (136.65, 141.5), "7.c AOG in weeks"),
                                            ("7d1-weight", "WEIGHT", 146.0, (145.6, 150.5), "7.d.1 Weight"),
                                            ("7d2-cardiac-rate", "CARDIAC", 151.0, (150.5, 155.4), "7.d.2 Cardiac Rate"),
                                            ("7d3-respiratory-rate", "RESPRATE", 155.8, (155.4, 160.15),
                                             "7.d.3 Respiratory Rate"),
                                            ("7d4-blood-pressure", "BP", 160.5, (160.15, 164.75), "7.d.4 Blood Pressure"),
                                            ("7d5-temperature", "TEMP", 165.0, (164.75, 169.5), "7.d.5 Temperature")):
        p2.value("memo%s_%d" % (field, v), (vl, top, width, 4), '[db_CF3."%s_%d"]' % (field, v),
                 "ii%s-visit%d" % (row, v), "Part II, %s, %s visit" % (told, ordinals[c]), align="center",
                 valign="center",
                 boxrect=(edges[c] + 0.15, b0 + 0.1, edges[c + 1] - edges[c] - 0.3, b1 - b0 - 0.2))

# A. delivery outcome
p2.rect((5, 172.5, 205.9, 4), fill="#ddd")
p2.text(108, 175.5, "DELIVERY OUTCOME", 2.5, bold=True, anchor="middle")
deld = [68.0, 71.4, 79.0, 82.4, 89.7, 92.8, 95.7, 98.8]
p2.text(8, 184.5, "8. Date and Time of Delivery", 2.2)
digits(p2, "memo", "db_CF31", date_fields("DATEDEL"), deld, 181.5, 3, 4, "ii8-delivery-date",
       "Part II, 8. Date of Delivery")
date_captions(p2, deld, 181.5, 4)
p2.text(106, 184.8, "Time:", 2.2)
p2.value("memoDeliveryTimeAm", (117.7, 182.0, 12, 4), '[db_CF31."DATEDELTIMEAM"]', "ii8-time-am", "Part II, 8. Time of Delivery", size=7,
         align="center", valign="center", boxrect=(117.5, 181.6, 12.3, 4.8))
p2.text(123.7, 181.1, "AM", 1.6, anchor="middle")
p2.value("memoDeliveryTimePm", (129.9, 182.0, 12, 4), '[db_CF31."DATEDELTIMEPM"]', "ii8-time-pm", "Part II, 8. Time of Delivery", size=7,
         align="center", valign="center", boxrect=(129.8, 181.6, 12.3, 4.8))
p2.text(135.9, 181.1, "PM", 1.6, anchor="middle")

p2.text(8, 196.3, "9. Maternal Outcome:", 2.2)
for name, field, left, width, caption in (("memoObIndex", "OBINDEX", 45.3, 17, "Obstetric Index"),
                                          ("memoAogByLmp", "AOGBYLMP", 85.3, 38, "AOG by LMP"),
                                          ("memoMannerOfDelivery", "MANNEROFDELIVERY", 126.0, 37, "Manner of Delivery"),
                                          ("memoPresentation", "PRESENTATION", 166.0, 36, "Presentation")):
    p2.value(name, (left, 193.0, width, 4), '[db_CF3."%s"]' % field, "ii9-" + field.lower(),
             "Part II, 9. " + caption, valign="bottom",
             boxrect=(left - 0.3, 192.4, width + 0.6, 5.0))
    p2.text(left + width / 2, 199.6, caption, 1.8, anchor="middle", italic=True)
p2.text(8, 208.3, "10. Birth Outcome:", 2.2)
for name, field, left, width, caption in (("memoFetalOutcome", "FETALOUTCOME", 45.0, 37, "Fetal Outcome"),
                                          ("memoSex", "SEX", 85.0, 38, "Sex"),
                                          ("memoBirthWeight", "BIRTHWEIGHT", 125.7, 37, "Birth Weight (grm)"),
                                          ("memoApgar", "APGARSCORE", 165.7, 36, "APGAR Score")):
    p2.value(name, (left, 205.0, width, 4), '[db_CF3."%s"]' % field, "ii10-" + field.lower(),
             "Part II, 10. " + caption.replace(" (grm)", ""), valign="bottom",
             boxrect=(left - 0.3, 204.4, width + 0.6, 5.0))
    p2.text(left + width / 2, 211.6, caption, 1.8, anchor="middle", italic=True)
sched = [118.3, 121.6, 129.0, 132.3, 139.7, 142.8, 145.7, 148.8]
p2.text(8, 218.0, "11. Scheduled Postpartum follow-up consultation 1 week after delivery", 2.2)
digits(p2, "memo", "db_CF31", date_fields("SCHED"), sched, 215.0, 4, 4, "ii11-follow-up",
       "Part II, 11. Scheduled Postpartum follow-up")
p2.text(8, 226.0, "12. Date and Time of Discharge", 2.2)
disd = [68.0, 71.4, 78.7, 82.1, 89.5, 92.6, 95.5, 98.6]
for i, (f, left) in enumerate(zip(date_fields("DIS"), disd)):
    width = 4 if i == 7 else min(4, disd[i + 1] - left)
    p2.value("memo%s" % f, (left, 223.0, width, 4), '[db_Patient."%s"]' % f, "ii12-discharge-date-%d" % (i + 1),
             "Part II, 12. Date of Discharge", align="center", valign="center", boxrect=(left, 222.6, width, 4.8))
date_captions(p2, disd, 223.0, 4)
p2.text(106, 226.0, "Time:", 2.2)
p2.value("memoDisTimeAm", (118.7, 223.5, 12.3, 4), '[db_Patient."DISTIME"]', "ii12-time-am", "Part II, 12. Time of Discharge", size=7,
         align="center", valign="center", boxrect=(118.5, 223.1, 12.6, 4.8))
p2.text(124.85, 222.6, "AM", 1.6, anchor="middle")
p2.value("memoDisTimePm", (131.2, 223.5, 12, 4), '[db_Patient."DISTIMEPM"]', "ii12-time-pm", "Part II, 12. Time of Discharge", size=7, align="center",
         valign="center", boxrect=(131.1, 223.1, 12.3, 4.8))
p2.text(137.2, 222.6, "PM", 1.6, anchor="middle")

# B. postpartum care
p2.rect((5, 232.0, 205.9, 4), fill="#ddd")
p2.text(108, 235.0, "POSTPARTUM CARE", 2.5, bold=True, anchor="middle")
p2.text(120.0, 241.6, "Done", 2.0, bold=True, anchor="middle")
p2.text(163.5, 241.6, "Remarks", 2.0, bold=True, anchor="middle")
p2.line(117.0, 238.5, 117.0, 283.5, 0.15)
p2.line(123.8, 238.5, 123.8, 283.5, 0.15)
p2.line(203.6, 238.5, 203.6, 283.5, 0.15)
p2.line(117.0, 243.0, 203.6, 243.0, 0.15)
care = [("PERINEAL", "memoPerinealRemarks", "PERINEALWOUNDCARE_REMARKS", 245.3, "13. Perineal wound care", "perineal",
         "13. Perineal wound care"),
        ("SIGNS", "memoSignsRemarks", "SIGNSOFPOSTPARTUM_REMARKS", 250.0,
         "14. Signs of Maternal Postpartum Complications", "signs", "14. Signs of Maternal Postpartum Complications"),
        ("BREASTFEED", "memoBreastfeedingRemarks", "BREASTFEEDING_REMARKS", 260.0,
         "     a. Breastfeeding and Nutrition", "breastfeeding", "15.a Breastfeeding and Nutrition"),
        ("FAMPLANNING", "memoFamPlanningRemarks", "FAMPLANNING_REMARKS", 264.7, "     b. Family Planning",
         "family-planning", "15.b Family Planning"),
        ("PROVIDED", "memoProvidedRemarks", "PROVFAMPLANNING_REMARKS", 269.7,
         "16. Provided family planning service to patient (as requested by pt.)", "provided",
         "16. Provided family planning service"),
        ("REFERRED", "memoReferredRemarks", "REFERREDTOPHYSICIAN_REMARKS", 274.5,
         "17. Referred to partner physician for Voluntary Surgical Sterilization (as requested by pt.)", "referred",
         "17. Referred to partner physician"),
        ("SCHEDULE", "memoScheduleRemarks", "SCHEDOFFOLLOWUP_REMARKS", 279.0,
         "18. Schedule the next postpartum follow-up", "schedule", "18. Schedule the next postpartum follow-up")]
p2.text(8, 258.0, "15. Counselling and Education", 2.1)
for mark, memo, field, top, label, box, told in care:
    p2.text(8, top + 3.0, label.replace("     ", "    "), 2.0 if len(label) > 60 else 2.1)
    p2.mark("mark" + mark.capitalize(), (118.0, top, 4, 4), "db_CF31." + mark, "ii%s-done" % box, 9)
    # top-aligned and wrapped: a remark longer than its box keeps its beginning, cut at a word
    p2.value(memo, (124.5, top, 78, 4), '[db_CF3."%s"]' % field, "ii%s-remarks" % box,
             "Part II, %s: remarks" % told, wrap=True,
             boxrect=(124.2, top - 0.3, 79.0, 4.6))
p2.line(5, 288.0, 210.9, 288.0)

# 19. certification
p2.text(8, 293.0, "19. Certification of Attending Physician/Midwife:", 2.2, bold=True)
p2.text(8, 297.0, "I certify that the above information given in this form are true and correct.", 2.0)
p2.value("memoPhysician", (19.0, 304.0, 78, 4), '[db_IPD."ATNDGPHYSNAME"]', "ii19-physician",
         "Part II, 19. Signature over printed name", align="center",
         valign="bottom", boxrect=(18.5, 302.5, 79, 6))
p2.line(18.5, 308.5, 97.5, 308.5)
p2.text(58, 311.5, "Signature over Printed Name of Attending Physician/Midwife", 1.8, anchor="middle")
signed = [126.0, 129.4, 136.7, 140.1, 147.5, 150.5, 153.5, 156.6]
p2.text(108, 309.0, "Date Signed:", 2.0)
for i, (f, left) in enumerate(zip(date_fields("DIS"), signed)):
    width = 4 if i == 7 else min(4, signed[i + 1] - left)
    p2.value("memoSigned%s" % f, (left, 306.0, width, 4), '[db_Patient."%s"]' % f, "ii19-date-signed-%d" % (i + 1),
             "Part II, 19. Date Signed", align="center", valign="center", boxrect=(left, 305.6, width, 4.8))
date_captions(p2, signed, 306.0, 4)
p2.text(8, 343, "PhilHealth CF3 - Part II", 1.7, italic=True)

template = {"name": "frp_CF3", "defaults": {"font": {"family": "Tahoma", "size": 8}},
            "pages": [p1.page(), p2.page()]}
with open(os.path.join(ROOT, "resources/templates/frp_CF3.json"), "w") as f:
    f.write("{\n  \"name\": \"frp_CF3\",\n  \"defaults\": {\"font\": {\"family\": \"Tahoma\", \"size\": 8}},\n"
            "  \"pages\": [\n")
    for i, page in enumerate(template["pages"]):
        head = {k: v for k, v in page.items() if k != "objects"}
        f.write("    {\n")
        for k, v in head.items():
            f.write("      %s: %s,\n" % (json.dumps(k), json.dumps(v)))
        f.write("      \"objects\": [\n")
        f.write(",\n".join("        " + json.dumps(o) for o in page["objects"]))
        f.write("\n      ]\n    }%s\n" % ("," if i + 1 < len(template["pages"]) else ""))
    f.write("  ]\n}\n")
with open(os.path.join(ROOT, "resources/forms/cf3-part1.svg"), "w") as f:
    f.write(p1.svg("CF3 part I, the patient's clinical record"))
with open(os.path.join(ROOT, "resources/forms/cf3-part2.svg"), "w") as f:
    f.write(p2.svg("CF3 part II, the maternity care package"))
print("values: page 1 %d, page 2 %d" % (len(p1.objects), len(p2.objects)))
