/*
 * Fills a directory with four small tables whose single values and row counts the query tests rely
 * on, so changing a row here can change the answers expected there. Three tables go through the
 * directory's own writers; the fourth is built field by field and saved as bytes. Street numbers
 * tie them together: the last number of a subscriber or of the enterprise refers to a row of
 * ulica.
 */
#include "StandardDirectory.h"

void writeStandard(kvtest::TestDirectory& dir) {
    // The numbers do not follow the alphabet, so rows in number order cannot pass for rows sorted
    // by name: ДАЛЬНЯЯ is 11 and ГОРЬКОГО 12, though Г comes before Д. Street 0 has a blank name,
    // and the closing true marks a deleted record.
    dir.writeUlica({
        {0, QStringLiteral("")},
        {1, QStringLiteral("ЛЕНИНА УЛ.")},
        {2, QStringLiteral("ЁЛОЧНАЯ УЛ.")},
        {3, QStringLiteral("ЕЛЬЦОВСКАЯ УЛ.")},
        {4, QStringLiteral("ІВАНА ФРАНКА ВУЛ.")},
        {5, QStringLiteral("ИРТЫШСКАЯ УЛ.")},
        {6, QStringLiteral("ЄВРЕЙСЬКА ВУЛ.")},
        {7, QStringLiteral("ЖУКОВА УЛ.")},
        {8, QStringLiteral("ЇЖАКЕВИЧА ВУЛ.")},
        {9, QStringLiteral("ЙОРДАНСЬКА ВУЛ.")},
        {10, QStringLiteral("ҐАНКІВСЬКА ВУЛ.")},
        {11, QStringLiteral("ДАЛЬНЯЯ УЛ.")},
        {12, QStringLiteral("ГОРЬКОГО УЛ.")},
        {99, QStringLiteral("СТАРАЯ УЛ."), true},
    });
    // Eleven records, of which 2250009 is deleted, so a count gives ten. ЗАЙЦЕВ has no number and
    // no seventh value, where 2250002 has a real 0 in that place. Street 555 is the one missing
    // from ulica.
    dir.writeTel({
        {2250001, QStringLiteral("ИВАНОВ"), QStringLiteral("ИВАН"), QStringLiteral("ИВАНОВИЧ"), QString(),
         QStringLiteral("12"), 5, QStringLiteral("1001"), 1, 1},
        {2250002, QStringLiteral("ИВАНЕНКО"), QStringLiteral("ПЕТРО"), QStringLiteral("ІВАНОВИЧ"),
         QStringLiteral("А"), QStringLiteral("12"), 0, QStringLiteral("1002"), 0, 1},
        {2250003, QStringLiteral("ПЕТРИК"), QStringLiteral("ОЛЕНА"), QStringLiteral("ПЕТРІВНА"), QString(),
         QStringLiteral("3А"), 17, QStringLiteral("1003"), 2, 4},
        {2250004, QStringLiteral("ПЕТРУКОВ"), QStringLiteral("ОЛЕГ"), QStringLiteral("ОЛЕГОВИЧ"), QString(),
         QStringLiteral("7"), 1, QStringLiteral("1004"), 0, 2},
        {2250005, QStringLiteral("ПЕТРЕНКО"), QStringLiteral("ІГОР"), QStringLiteral("ІГОРОВИЧ"), QString(),
         QStringLiteral("7"), 2, QStringLiteral("1005"), 0, 2},
        {2250006, QStringLiteral("ЁЛКИН"), QStringLiteral("ЁСИФ"), QStringLiteral("ЁСИФОВИЧ"), QString(),
         QStringLiteral("1"), 3, QStringLiteral("1006"), 0, 3},
        {2250007, QStringLiteral("ЄРМОЛЕНКО"), QStringLiteral("ЄВГЕН"), QStringLiteral("ПЕТРОВИЧ"), QString(),
         QStringLiteral("1"), 4, QStringLiteral("1007"), 0, 6},
        {2250008, QStringLiteral("БЕЗУЛИЧНЫЙ"), QStringLiteral("БОРИС"), QStringLiteral("БОРИСОВИЧ"),
         QString(), QStringLiteral("1"), 1, QStringLiteral("1008"), 0, 555},
        {2250009, QStringLiteral("ИВАНОВА"), QStringLiteral("АННА"), QStringLiteral("ИВАНОВНА"), QString(),
         QStringLiteral("12"), 5, QStringLiteral("1009"), 1, 1, true},
        {QVariant(), QStringLiteral("ЗАЙЦЕВ"), QStringLiteral("ЗАХАР"), QString(), QString(),
         QStringLiteral("5"), QVariant(), QString(), QVariant(), 7},
        {2250011, QStringLiteral("ИВАНИШИН"), QStringLiteral("ІВАН"), QStringLiteral("ІВАНОВИЧ"), QString(),
         QStringLiteral("12"), 9, QStringLiteral("1011"), 0, 1},
    });
    // The codes are texts because a number would lose the leading zero of 032 and 0332.
    dir.writeKodVrm({
        {QStringLiteral("ЛЬВІВСЬКА"), QStringLiteral("БРОДІВСЬКИЙ"), QStringLiteral("032"),
         QStringLiteral("66"), QStringLiteral("21345")},
        {QStringLiteral("ЛЬВІВСЬКА"), QStringLiteral("ЗОЛОЧІВСЬКИЙ"), QStringLiteral("032"),
         QStringLiteral("65"), QStringLiteral("42111")},
        {QStringLiteral("ЄВРЕЙСКАЯ"), QStringLiteral("БИРОБИДЖАНСКИЙ"), QStringLiteral("42622"),
         QStringLiteral("2"), QStringLiteral("20000")},
        {QStringLiteral("ВОЛЫНСКАЯ"), QStringLiteral("КОВЕЛЬСКИЙ"), QStringLiteral("0332"),
         QStringLiteral("52"), QStringLiteral("20101")},
    });
    // pred_tel in a narrower layout than the directory's: the engine reads whatever fields a table has.
    dbfgen::DbfWriter enterprises({{QStringLiteral("NOM"), 'N', 7},
                                   {QStringLiteral("NAIM"), 'C', 40},
                                   {QStringLiteral("N_UL"), 'N', 5}});
    // Values follow the order of the fields; 225001 has six digits and fits the seven of NOM, and
    // street 1 is ЛЕНИНА УЛ.
    enterprises.addRecord({225001, QStringLiteral("ШКОЛА № 1"), 1});
    dir.writeBytes(QStringLiteral("pred_tel.DBF"), enterprises.bytes());
}
