#pragma once

#include <QString>

// The checks every account form shares. Texts are tested exactly as typed:
// nothing is trimmed, and "empty" means length 0.
namespace AccountFormRules {

// The whole text must match; "a@b.cn\n" does not.
bool isEmail(const QString &text);
// Exactly six characters, whatever they are.
bool isCode(const QString &text);
// Case-sensitive equality of a new password and its confirmation.
bool passwordsMatch(const QString &password, const QString &confirmation);

// Password fields accept at most this many characters.
constexpr int kPasswordMaxLength = 20;

} // namespace AccountFormRules
