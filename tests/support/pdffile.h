#pragma once
// A PDF file from its objects, numbered from 1 in the order given, with the
// cross-reference table computed as a writer would, so that poppler reads
// it. For tests and benchmarks that need real PDFs of a few hundred bytes.

#include <QByteArray>
#include <QList>

// `trailer` goes into the trailer dictionary after /Size ("/Root 1 0 R ...");
// `comment` lines (each starting with '%') follow the header, as padding.
inline QByteArray pdfFile(
    const QList<QByteArray> &objects, const QByteArray &trailer, const QByteArray &comment = QByteArray())
{
    QByteArray pdf = "%PDF-1.4\n" + comment;
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " " + trailer + " >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
