#pragma once
#include "Runtime/Objects/EditorExtension.h"
#include "Runtime/Objects/RefCountedString.h"

// Base of assets: an editor extension with a name.
class NamedObject : public EditorExtension
{
public:
    TEVLO_CLASS(NamedObject, EditorExtension)
    NamedObject(MemoryLabel label, ObjectCreationMode mode);
    ~NamedObject() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    TEVLO_DECLARE_TRANSFERS();

protected:
    template<class TransferFunction>
    void TransferFields(TransferFunction& transfer);
    RefCountedString m_Name;
};
