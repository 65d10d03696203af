#pragma once

#include "tunnel/QuarnAbi.h"

#include <QtGlobal>

// A reply port: a slot that native code fills from any thread through
// quarn_reply_port::post, and that the UI thread looks at. Ports live in one
// process-wide registry so a post that arrives after the port was closed is
// refused (the library then frees its result itself) instead of writing into
// freed memory.
class QuarnReplyPort
{
public:
    QuarnReplyPort();
    ~QuarnReplyPort(); // closes the port
    QuarnReplyPort(const QuarnReplyPort &) = delete;
    QuarnReplyPort &operator=(const QuarnReplyPort &) = delete;

    qint64 id() const { return m_id; }

    // The message posted so far, 0 while none has arrived.
    qint64 message() const;

    // Closes the port; returns a message that arrived before it closed, 0 if none.
    qint64 close();

    // The post function handed to native code.
    static bool post(int64_t port, int64_t message);

    // Ports currently open, for tests.
    static int openCount();

private:
    qint64 m_id = 0;
    bool m_closed = false;
};
