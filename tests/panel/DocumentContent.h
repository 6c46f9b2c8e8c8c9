// A document as its characters, each with its character format, and its lines with their formats:
// what a reader and the layout see, whatever fragments the document keeps inside.
#pragma once

#include <QTextBlock>
#include <QTextDocument>

struct DocumentContent {
    QString text;
    QList<QTextCharFormat> characters;
    QList<QTextBlockFormat> lines;
    QList<QTextCharFormat> lineCharacters;
    friend bool operator==(const DocumentContent &, const DocumentContent &) = default;
};

inline DocumentContent contentOf(const QTextDocument &document)
{
    DocumentContent content;
    content.text = document.toPlainText();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        content.lines.append(block.blockFormat());
        content.lineCharacters.append(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            for (int i = 0; i < fragment.length(); ++i)
                content.characters.append(fragment.charFormat());
        }
    }
    return content;
}
