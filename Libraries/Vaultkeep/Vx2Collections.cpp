/*
 * Puts the framing around bodies: a tagged entry is its header, the body as plain or cipher bytes,
 * the terminator and the length. The same callable runs against the caller's stream or an
 * in-memory one, so a body must use only the stream it is handed.
 */
#include "Libraries/Vaultkeep/Vx2Collections.h"

namespace Vx2Body
{
void WriteEncrypted(Vx2Writer& writer, Vx2BodyFunction<Vx2Writer> plainBody)
{
    std::unique_ptr<Vx2Writer> memory = writer.CreateEncryptedWriter();
    plainBody(*memory);
    std::vector<uint8_t> cipher;
    // The body's own error comes first. On either error no count is written, so no count stands
    // without its bytes.
    Vx2Error error = memory->Status() ? memory->Status() : memory->GetEncryptedBytes(writer.settings.encryptionPassword, cipher);
    if (error)
    {
        writer.Fail(error);
        return;
    }
    writer.Write(int32_t(cipher.size()));
    writer.WriteRaw(cipher.data(), cipher.size());
}

void Write(Vx2Writer& writer, Vx2BodyFunction<Vx2Writer> plainBody)
{
    if (!writer.settings.encrypt)
    {
        plainBody(writer);
        return;
    }
    WriteEncrypted(writer, plainBody);
}

Vx2Error ReadEncrypted(Vx2Reader& reader, Vx2BodyFunction<Vx2Reader> plainBody)
{
    std::unique_ptr<Vx2Reader> inner = reader.GetEncryptedReader();
    if (!inner->Status())
        plainBody(*inner);
    // Callers look only at the outer reader, so a decryption or parse error has to be carried
    // over.
    reader.Fail(inner->Status());
    return reader.Status();
}

Vx2Error Read(Vx2Reader& reader, Vx2BodyFunction<Vx2Reader> plainBody)
{
    if (!reader.EntryEncrypted())
    {
        plainBody(reader);
        return reader.Status();
    }
    return ReadEncrypted(reader, plainBody);
}

void WriteTagged(Vx2Writer& writer, const std::string& tag, Vx2Keys::Key kind, const Vx2Type* valueType, const Vx2Type* keyType,
    Vx2BodyFunction<Vx2Writer> plainBody)
{
    writer.WriteHeader(tag, kind, valueType, keyType);
    if (writer.Status())
        return;
    Write(writer, plainBody);
    writer.WriteTerminator();
    writer.WriteLength();
    writer.tagsToDelete.push_back(tag);
}
} // namespace Vx2Body
