#pragma once

// The transfer kinds. Every serialized class answers each of them through one
// virtual `Transfer` overload of `Object`, in this order (the order of the
// virtual table). This list is the one place that names them: a new kind is
// added here, and every class that states its transfers with the macros below
// gains the overload; its TransferFields template then has to compile for the
// new transfer, which is where the new kind's meaning for each field is
// decided. X(Kind, ...) is expanded once per kind, in order, with the
// arguments that follow X.
#define TEVLO_TRANSFER_KINDS(X, ...)            \
    X(BinaryWriteTransfer, __VA_ARGS__)        \
    X(BinaryReadTransfer, __VA_ARGS__)         \
    X(ReferenceRemapTransfer, __VA_ARGS__)     \
    X(TypeTreeTransfer, __VA_ARGS__)

#define TEVLO_TRANSFER_FORWARD_DECLARATION_(Kind, ...) class Kind;
TEVLO_TRANSFER_KINDS(TEVLO_TRANSFER_FORWARD_DECLARATION_)
#undef TEVLO_TRANSFER_FORWARD_DECLARATION_

// A class writes its fields once, in a member template named TransferFields,
// and states in its body that it transfers; where the template lives in the
// .cpp file, one line there defines the overloads:
//
//     // Rope.h
//     class Rope : public NamedObject
//     {
//     public:
//         TEVLO_DECLARE_TRANSFERS();
//     private:
//         template<class TransferFunction> void TransferFields(TransferFunction& transfer);
//         float m_Length = 1.0f;
//     };
//
//     // Rope.cpp
//     template<class TransferFunction>
//     void Rope::TransferFields(TransferFunction& transfer)
//     {
//         NamedObject::Transfer(transfer);  // the base class's fields first
//         transfer.Transfer(m_Length, "m_Length");
//         if (transfer.IsReading())         // what one kind does apart stays here too
//             m_Length = std::max(m_Length, 0.0f);
//     }
//     TEVLO_IMPLEMENT_TRANSFERS(Rope);
//
// The base part goes through the base class's Transfer, not its template:
// that template is instantiated only in the base class's own .cpp file.
// A class wholly defined in one file (a test's or a tool's) writes
// TEVLO_INLINE_TRANSFERS(); in its body instead of the pair. Work that only
// compiles for one kind goes under `if constexpr` on the transfer type; a kind
// a class treats as a different algorithm altogether gets a non-template
// TransferFields overload for that transfer, which overload resolution
// prefers to the template. Each macro ends in a declaration that takes the
// caller's semicolon.
#define TEVLO_DECLARE_TRANSFER_(Kind, ...) void Transfer(Kind& transfer) override;
#define TEVLO_DECLARE_TRANSFERS() TEVLO_TRANSFER_KINDS(TEVLO_DECLARE_TRANSFER_) static_assert(true)

#define TEVLO_INLINE_TRANSFER_(Kind, ...) \
    void Transfer(Kind& transfer) override { TransferFields(transfer); }
#define TEVLO_INLINE_TRANSFERS() TEVLO_TRANSFER_KINDS(TEVLO_INLINE_TRANSFER_) static_assert(true)

#define TEVLO_IMPLEMENT_TRANSFER_(Kind, Class) \
    void Class::Transfer(Kind& transfer) { TransferFields(transfer); }
#define TEVLO_IMPLEMENT_TRANSFERS(Class) TEVLO_TRANSFER_KINDS(TEVLO_IMPLEMENT_TRANSFER_, Class) static_assert(true)
