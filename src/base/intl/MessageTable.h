#pragma once

#include <QStringView>
#include <span>

// One message key with its Chinese and English texts. The English text is
// also the default text of the key's getter.
struct MessageRow
{
    QStringView key;
    bool inZh;        // false: the key exists in the English catalogue only
    QStringView zh;
    QStringView en;
    bool hasGetter;   // read by the app through a getter of S
};

// Every key of both catalogues, in code-point order of the key.
std::span<const MessageRow> messageTable();
