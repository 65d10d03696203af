/*
 * Turns optional text into a C string that lives as long as the arena.
 */
#include "tunnel/NativeArena.h"

#include <cstring>

const char *NativeArena::copyStringToArena(const std::optional<QString> &text)
{
    if (!text)
        return nullptr;
    const QByteArray utf8 = text->toUtf8();
    // make_unique zero-fills the block, so the extra byte already is the terminator.
    auto block = std::make_unique<unsigned char[]>(size_t(utf8.size()) + 1);
    std::memcpy(block.get(), utf8.constData(), size_t(utf8.size()));
    const char *p = reinterpret_cast<const char *>(block.get());
    m_blocks.push_back(std::move(block));
    return p;
}
