#pragma once
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/RefCountedString.h"

// Base of assets: an editor extension with a name.
class NamedObject : public EditorExtension
{
public:
    static constexpr int kClassID = 130;
    NamedObject(MemoryLabel label, ObjectCreationMode mode);
    ~NamedObject() override;
    int GetClassID() const override { return kClassID; }
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void Transfer(BinaryWriteTransfer& transfer) override;
    void Transfer(BinaryReadTransfer& transfer) override;
    void Transfer(ReferenceRemapTransfer& transfer) override;
    void Transfer(TypeTreeTransfer& transfer) override;

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    RefCountedString m_Name;
};
