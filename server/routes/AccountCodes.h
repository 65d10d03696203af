#pragma once

// Six-digit e-mail codes: stored as salted hashes, 10 minutes valid, at most
// 5 attempts, used once, at most one send per address every 60 s. The plain
// code goes only to the outbox (read by tests through the test control).

#include <QString>

namespace standin::codes {

enum Purpose { Register, Reset, ChangeEmail };

// Records a code for the address. deliver=false records one that reaches no
// outbox (an address that matched no account), so that the answer and the
// send limit look the same either way. 429 within 60 s of the last send.
void send(Purpose purpose, const QString &email, const QString &userId, bool deliver);

// Uses the newest unused code of that purpose for the address. userId, when
// not empty, must be the user the code was sent for. 400 InvalidCode
// "验证码错误或已过期" otherwise; a wrong code counts as an attempt.
void consume(Purpose purpose, const QString &email, const QString &code, const QString &userId);

} // namespace standin::codes
