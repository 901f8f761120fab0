#pragma once
// A small real PDF for the benchmarks: one page, a title and an author in
// its document information, the cross-reference table computed as a writer
// would, padded (in a comment) to the size asked for. Poppler reads it.

#include "pdffile.h"

#include <QByteArray>
#include <QList>

inline QByteArray smallPdf(const QByteArray &title, const QByteArray &author, int padTo = 0)
{
    QList<QByteArray> objects;
    objects << "<< /Type /Catalog /Pages 2 0 R >>";
    objects << "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    objects << "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 4 0 R >>";
    const QByteArray content = "0 0 1 rg 20 20 160 260 re f";
    objects << "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream";
    objects << "<< /Title (" + title + ") /Author (" + author + ") >>";
    QByteArray padding;
    if (padTo > 0) {
        const int pad = padTo - 600 - title.size() - author.size();
        for (int i = 0; i < pad / 64; ++i)
            padding += '%' + QByteArray(62, 'x') + '\n';
    }
    return pdfFile(objects, "/Root 1 0 R /Info 5 0 R", padding);
}
