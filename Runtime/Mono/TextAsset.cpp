/*
 * Keeps a text or byte string and its path on a named object, and hands both, after the base
 * class's fields, to whichever transfer type TransferFields is instantiated with.
 */
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/Transfer/BinaryReadTransfer.h"
#include "Runtime/Transfer/BinaryWriteTransfer.h"
#include "Runtime/Transfer/ReferenceRemapTransfer.h"
#include "Runtime/Transfer/TypeTreeTransfer.h"

namespace
{
// GetScriptClassName returns a reference, so the string must outlive the call; a local there would
// leave it dangling.
const std::string g_EmptyClassName;
}

TextAsset::TextAsset(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode) {}
TextAsset::~TextAsset() = default;

void TextAsset::AwakeFromLoad(int awakeMode) { NamedObject::AwakeFromLoad(awakeMode); }

bool TextAsset::SetScriptText(const std::string& text, bool)
{
    m_Script = text;
    return true;
}

const std::string& TextAsset::GetScriptClassName() const { return g_EmptyClassName; }

template<class T>
void TextAsset::TransferFields(T& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.Transfer(m_Script, "m_Script", kHideInEditorMask);
    transfer.Transfer(m_PathName, "m_PathName", kHideInEditorMask);
}

TEVLO_IMPLEMENT_TRANSFERS(TextAsset);

