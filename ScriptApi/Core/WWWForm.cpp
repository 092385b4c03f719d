// Form bodies for web requests: the URL-encoded and multipart forms and the
// byte encoders beneath them.
#include "ScriptApi/Core/WWWForm.h"
#include <cstring>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptHashtable.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Core/AttributeRecords.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Maths/MathTypes.h"

namespace TevloEngine
{
// Collects form entries in four parallel lists and turns them into a request body with its
// matching content type. Field values become bytes when they are added, while names are encoded
// when get_data walks the lists by index. The containsFiles flag decides between name=value pairs
// and boundary-separated parts, and both get_headers and get_data read it. The static tables here
// are filled at first use and drive one shared escaping loop, Encode, for both the URL form and
// the quoted-printable form.
ScriptArrayOf<uint8_t>* WWWTranscoder::ucHexChars = nullptr;
ScriptArrayOf<uint8_t>* WWWTranscoder::lcHexChars = nullptr;
uint8_t WWWTranscoder::urlEscapeChar = 0;
uint8_t WWWTranscoder::urlSpace = 0;
ScriptArrayOf<uint8_t>* WWWTranscoder::urlForbidden = nullptr;
uint8_t WWWTranscoder::qpEscapeChar = 0;
uint8_t WWWTranscoder::qpSpace = 0;
ScriptArrayOf<uint8_t>* WWWTranscoder::qpForbidden = nullptr;
} // namespace TevloEngine

namespace
{
using namespace TevloEngine;
using Bytes = ScriptArrayOf<uint8_t>;

constexpr size_t kBoundaryLength = 40;
// AddBinaryData compares the head of its contents with these bytes to choose the default file name
// ending and MIME type.
constexpr uint8_t kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Copies a native buffer into a new script array and raises instead of returning null, so callers
// use the result unchecked.
Bytes* NewBytes(const uint8_t* data, size_t size)
{
    auto* a = static_cast<Bytes*>(ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(size)));
    if (a == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the form's bytes do not fit into an array");
    // An empty vector may hand over a null data pointer, which memcpy must not be given even for a
    // size of zero.
    if (size > 0)
        std::memcpy(a->Data(), data, size);
    return a;
}
Bytes* NewBytes(const std::vector<uint8_t>& bytes) { return NewBytes(bytes.data(), bytes.size()); }

// The bytes of a text in an encoding (System.Text.Encoding.GetBytes).
Bytes* EncodedBytes(ScriptEncoding* e, ScriptString* text)
{
    ScriptNullCheck(e);
    ScriptNullCheck(text);
    Bytes* bytes = ScriptEncodingGetBytes(e, ScriptStringChars(text), size_t(text->length));
    if (bytes == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the encoded text does not fit into an array");
    return bytes;
}
// Goes through the runtime's encoder so that the tables are script arrays, which the registered
// static fields require.
Bytes* Ascii(const char* text)
{
    return EncodedBytes(WWW::get_DefaultEncoding(), ScriptStringNew(text));
}

// A memory stream of bytes, as the bodies are written.
struct Body
{
    std::vector<uint8_t> bytes;
    // Capacity is only a reservation: the body starts empty and grows past it when needed.
    explicit Body(size_t capacity) { bytes.reserve(capacity); }
    void Write(const uint8_t* data, size_t size) { bytes.insert(bytes.end(), data, data + size); }
    void Write(Bytes* a) { Write(ScriptNullCheck(a)->Data(), size_t(ScriptArrayLength(a))); }
    // Measures with strlen, so it suits literals. Data that may hold zero bytes has to go through
    // the overloads that take a size or an array.
    void Write(const char* text) { Write(reinterpret_cast<const uint8_t*>(text), std::strlen(text)); }
};

// List`1.Add for the form's lists of references.
template<class E>
void Append(ScriptListOf<E>* list, E value)
{
    ScriptNullCheck(list);
    const uintptr_t capacity = ScriptArrayLength(list->_items);
    if (uintptr_t(list->_size) >= capacity)
    {
        // The new array takes its element class from the old one, so the list keeps its type.
        // Capacity runs 4, 8, 16 and so on.
        ScriptArray* grown = ScriptArrayNew(list->_items->klass->elementClass, intptr_t(capacity < 4 ? 4 : capacity * 2));
        if (grown == nullptr)
            ScriptRaiseCorlib("System", "ArgumentException", "the list cannot grow any further");
        std::memcpy(ScriptArrayData(grown), ScriptArrayData(list->_items), size_t(list->_size) * sizeof(E));
        list->_items = grown;
    }
    ScriptArraySetReference(list->_items, uintptr_t(list->_size), reinterpret_cast<ScriptObject*>(value));
    ++list->_size;
    // As in List`1, the version moves with each change so that a running enumerator can notice it.
    ++list->_version;
}

template<class E>
ScriptListOf<E>* NewList()
{
    return static_cast<ScriptListOf<E>*>(ScriptCollectionNew(ScriptTypeOf<ScriptListOf<E>*>::Resolve()));
}

// There is no bounds check. get_data indexes four lists with the size of formData alone, so every
// add has to append to all four.
template<class E>
E At(ScriptListOf<E>* list, int32_t i)
{
    return list->Items()->Data()[i];
}

// A null ucHexChars marks tables that are not filled yet. The call is needed because C++ callers
// can arrive before the script class's static constructor has run.
void EnsureTranscoderTables()
{
    if (WWWTranscoder::ucHexChars == nullptr)
        ScriptCall<&WWWTranscoder::StaticConstruct>();
}

ScriptString* Concat(const char* a, ScriptString* b, const char* c)
{
    RtString text = RtString(a) + ScriptStringToUtf8(b) + c;
    return ScriptStringNewWithLength(text.data(), text.size());
}

// A multipart name as it is written: names that are not seven-bit clean or
// that hold "=?" go out as an encoded word.
Bytes* EncodedName(ScriptString* name)
{
    ScriptEncoding* utf8 = ScriptEncodingUtf8();
    const RtString text = ScriptStringToUtf8(ScriptNullCheck(name));
    // The marker "=?" opens an encoded word, so a plain name that holds it would be misread by the
    // receiver and is encoded too. For example, "é" is C3 A9 in UTF-8 and is written as =C3=A9
    // between the markers.
    if (!WWWTranscoder::SevenBitClean(name, utf8) || text.find("=?") != RtString::npos)
    {
        RtString word = "=?";
        word += ScriptEncodingWebName(utf8);
        word += "?Q?";
        word += ScriptStringToUtf8(WWWTranscoder::QPEncode(name, utf8));
        word += "?=";
        return NewBytes(reinterpret_cast<const uint8_t*>(word.data()), word.size());
    }
    return EncodedBytes(utf8, name);
}
} // namespace

namespace TevloEngine
{
void WWWForm::Construct()
{
    formData = NewList<Bytes*>();
    fieldNames = NewList<ScriptString*>();
    fileNames = NewList<ScriptString*>();
    types = NewList<ScriptString*>();
    // Tested together before the boundary is made, because the add methods and get_data use the
    // lists without asking whether they exist.
    if (formData == nullptr || fieldNames == nullptr || fileNames == nullptr || types == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the form's lists could not be made");
    uint8_t letters[kBoundaryLength];
    for (uint8_t& letter : letters)
    {
        // The 62 values from 48 to 109 are spread over digits, upper-case and lower-case letters.
        // 57 stays '9', 58 becomes 65 'A', 83 becomes 90 'Z', 84 becomes 91 and then 97 'a', and
        // 109 becomes 116 and then 122 'z'. The second test has to see the value already shifted
        // by the first.
        int32_t n = Random::RandomRangeInt(48, 110);
        if (n > 57)
            n += 7;
        if (n > 90)
            n += 6;
        letter = uint8_t(n);
    }
    boundary = NewBytes(letters, kBoundaryLength);
    containsFiles = false;
}

// Runs Construct by hand after the allocation. The class slot must be filled by registration
// before this is called.
WWWForm* WWWForm::New()
{
    auto* form = static_cast<WWWForm*>(ScriptObjectNew(ScriptClassSlot<WWWForm>::klass));
    ScriptNullCheck(form)->Construct();
    return form;
}

void WWWForm::AddField(ScriptString* fieldName, ScriptString* value) { AddField(fieldName, value, ScriptEncodingUtf8()); }

void WWWForm::AddField(ScriptString* fieldName, ScriptString* value, ScriptEncoding* e)
{
    // Encoded before any list grows: a null value or encoding raises with
    // the four parallel lists still in step.
    Bytes* bytes = EncodedBytes(e, value);
    // The type names the encoding the value was written in. It reaches the request only in a
    // multipart body, as the URL-encoded branch of get_data does not read types.
    ScriptString* type = Concat("text/plain; charset=\"", ScriptStringNew(ScriptEncodingWebName(e)), "\"");
    Append(fieldNames, fieldName);
    // The null entry keeps the lists in step and tells get_data to leave out the filename
    // attribute.
    Append<ScriptString*>(fileNames, nullptr);
    Append(formData, bytes);
    Append(types, type);
}

void WWWForm::AddBinaryData(ScriptString* fieldName, Bytes* contents) { AddBinaryData(fieldName, contents, nullptr, nullptr); }

void WWWForm::AddBinaryData(ScriptString* fieldName, Bytes* contents, ScriptString* fileName, ScriptString* mimeType)
{
    // Set before anything else: a null array still turns the form multipart.
    containsFiles = true;
    ScriptNullCheck(contents);
    // The length test comes first, so memcmp never reads past a short array. Contents of exactly
    // eight bytes do not count as a PNG.
    const bool png = ScriptArrayLength(contents) > 8 && std::memcmp(contents->Data(), kPngSignature, 8) == 0;
    // A field "shot" becomes "shot.png" or "shot.dat". The type below is chosen separately, so a
    // given file name does not prevent detection.
    if (fileName == nullptr)
        fileName = Concat("", fieldName, png ? ".png" : ".dat");
    if (mimeType == nullptr)
        mimeType = ScriptStringNew(png ? "image/png" : "application/octet-stream");
    Append(fieldNames, fieldName);
    Append(fileNames, fileName);
    // The array itself is stored, not a copy. Changes the caller makes to it later show up in the
    // next get_data.
    Append(formData, contents);
    Append(types, mimeType);
}

ScriptHashtable* WWWForm::get_headers()
{
    ScriptHashtable* table = ScriptHashtableNew();
    if (table == nullptr)
        ScriptRaiseCorlib("System", "OutOfMemoryException", "the headers could not be made");
    ScriptString* value;
    if (containsFiles)
    {
        // The boundary is kept as bytes for the body and decoded here for the header. Both must
        // spell the same text, or the receiver cannot split the parts.
        ScriptString* text = ScriptEncodingGetString(ScriptEncodingUtf8(), ScriptNullCheck(boundary)->Data(), size_t(ScriptArrayLength(boundary)));
        value = Concat("multipart/form-data; boundary=\"", text, "\"");
    }
    else
        value = ScriptStringNew("application/x-www-form-urlencoded");
    ScriptHashtableSet(table, ScriptStringNew("Content-Type"), value);
    return table;
}

Bytes* WWWForm::get_data()
{
    ScriptEncoding* utf8 = ScriptEncodingUtf8();
    Body body(1024);
    if (containsFiles)
    {
        const char* dDash = "--";
        const char* crlf = "\r\n";
        for (int32_t i = 0; i < formData->_size; ++i)
        {
            // This line break ends the data of the part before, so it belongs to the delimiter and
            // not to the contents. The first part has one as well.
            body.Write(crlf);
            body.Write(dDash);
            body.Write(boundary);
            body.Write(crlf);
            body.Write("Content-Type: ");
            body.Write(EncodedBytes(utf8, At(types, i)));
            body.Write(crlf);
            body.Write("Content-disposition: form-data; name=\"");
            body.Write(EncodedName(At(fieldNames, i)));
            body.Write("\"");
            if (ScriptString* fileName = At(fileNames, i))
            {
                body.Write("; filename=\"");
                body.Write(EncodedName(fileName));
                body.Write("\"");
            }
            body.Write(crlf);
            // The second line break makes the empty line that separates a part's headers from its
            // data.
            body.Write(crlf);
            // The contents go out as raw bytes, without any transfer encoding.
            body.Write(At(formData, i));
        }
        // The closing delimiter differs from the others by the two dashes after the boundary. It
        // is written even when the lists are empty.
        body.Write(crlf);
        body.Write(dDash);
        body.Write(boundary);
        body.Write(dDash);
        body.Write(crlf);
    }
    else
    {
        for (int32_t i = 0; i < formData->_size; ++i)
        {
            if (i > 0)
                body.Write("&");
            // The name is encoded as UTF-8 here, while the value already holds bytes in its own
            // encoding. A field "a b" with the value "1&2" gives a+b=1%262.
            body.Write(WWWTranscoder::URLEncode(EncodedBytes(utf8, At(fieldNames, i))));
            body.Write("=");
            body.Write(WWWTranscoder::URLEncode(At(formData, i)));
        }
    }
    return NewBytes(body.bytes);
}

void WWWTranscoder::StaticConstruct()
{
    ucHexChars = Ascii("0123456789ABCDEF");
    lcHexChars = Ascii("0123456789abcdef");
    urlEscapeChar = 0x25;
    urlSpace = 0x2B;
    // The set includes '%' and '+', the two characters the encoding itself produces, so that a
    // literal one can be told from an escape or a space.
    urlForbidden = Ascii("@&;:<>=?\"'/\\!#%+$,{}|^[]`");
    qpEscapeChar = 0x3D;
    qpSpace = 0x5F;
    // Holds '=' and '_' for the same reason, and '?' because it delimits the fields of an encoded
    // word.
    qpForbidden = Ascii("&;=?\"'%+_");
}

Bytes* WWWTranscoder::URLEncode(Bytes* toEncode)
{
    // Has to come before the call below, whose arguments are read from the tables.
    EnsureTranscoderTables();
    return Encode(toEncode, urlEscapeChar, urlSpace, urlForbidden, false);
}

ScriptString* WWWTranscoder::QPEncode(ScriptString* toEncode, ScriptEncoding* e)
{
    EnsureTranscoderTables();
    Bytes* encoded = Encode(EncodedBytes(e, toEncode), qpEscapeChar, qpSpace, qpForbidden, true);
    // Encode emits only bytes from 0x21 to 0x7E here, so the result is plain ASCII whatever the
    // encoding of the input was.
    return ScriptEncodingGetString(WWW::get_DefaultEncoding(), encoded->Data(), size_t(ScriptArrayLength(encoded)));
}

Bytes* WWWTranscoder::Encode(Bytes* input, uint8_t escapeChar, uint8_t space, Bytes* forbidden, bool uppercase)
{
    // Repeated here because scripts can call Encode directly, and the hex tables are read next.
    EnsureTranscoderTables();
    ScriptNullCheck(input);
    Bytes* hex = uppercase ? ucHexChars : lcHexChars;
    // Twice the input is a starting size. The worst case is three bytes out for each byte in.
    Body out(size_t(ScriptArrayLength(input)) * 2);
    for (uintptr_t i = 0; i < ScriptArrayLength(input); ++i)
    {
        const uint8_t b = input->Data()[i];
        // Spaces are handled before the forbidden set is consulted, so listing a space there has
        // no effect.
        if (b == 0x20)
            out.Write(&space, 1);
        else if (b < 0x20 || b > 0x7E || ByteArrayContains(forbidden, b))
        {
            out.Write(&escapeChar, 1);
            out.Write(Byte2Hex(b, hex));
        }
        else
            out.Write(&b, 1);
    }
    return NewBytes(out.bytes);
}

Bytes* WWWTranscoder::Byte2Hex(uint8_t b, Bytes* hexChars)
{
    ScriptNullCheck(hexChars);
    // With at least 16 digits both indexes below are in range. The byte 0xAF gives digits 10 and
    // 15, "af" from the lower-case table.
    if (ScriptArrayLength(hexChars) < 16)
        ScriptRaiseCorlib("System", "IndexOutOfRangeException", "Array index is out of range.");
    const uint8_t pair[2] = {hexChars->Data()[b / 16], hexChars->Data()[b % 16]};
    return NewBytes(pair, 2);
}

bool WWWTranscoder::ByteArrayContains(Bytes* array, uint8_t b)
{
    ScriptNullCheck(array);
    for (uintptr_t i = 0; i < ScriptArrayLength(array); ++i)
        if (array->Data()[i] == b)
            return true;
    return false;
}

bool WWWTranscoder::SevenBitClean(ScriptString* s, ScriptEncoding* e) { return SevenBitClean(EncodedBytes(e, s)); }

// Only 0x20 to 0x7E pass, so tabs, line breaks and 0x7F count as unclean. A name with a line break
// therefore goes out as an encoded word and cannot end its header line early. Empty input is
// clean.
bool WWWTranscoder::SevenBitClean(Bytes* input)
{
    ScriptNullCheck(input);
    for (uintptr_t i = 0; i < ScriptArrayLength(input); ++i)
        if (input->Data()[i] < 0x20 || input->Data()[i] > 0x7E)
            return false;
    return true;
}

void RegisterWWWFormClasses(ScriptImage* image)
{
    ScriptClass* object = ScriptGetCorlib().objectClass;
    constexpr uint32_t kSealed = kScriptClassPublic | kScriptClassSealed;
    // The casts pick one overload each for methods that share a name. A MethodRecord belongs to
    // the method registered just before it, so the order of this chain matters.
    ScriptClassBuilder<WWWForm>(image, "TevloEngine", "WWWForm", object, kSealed)
        .Field("formData", &WWWForm::formData, kScriptFieldPrivate)
        .Field("fieldNames", &WWWForm::fieldNames, kScriptFieldPrivate)
        .Field("fileNames", &WWWForm::fileNames, kScriptFieldPrivate)
        .Field("types", &WWWForm::types, kScriptFieldPrivate)
        .Field("boundary", &WWWForm::boundary, kScriptFieldPrivate)
        .Field("containsFiles", &WWWForm::containsFiles, kScriptFieldPrivate)
        .Method<&WWWForm::Construct>(".ctor")
        .Method<static_cast<void (WWWForm::*)(ScriptString*, ScriptString*)>(&WWWForm::AddField)>("AddField")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<static_cast<void (WWWForm::*)(ScriptString*, ScriptString*, ScriptEncoding*)>(&WWWForm::AddField)>("AddField")
        .MethodRecord(DefaultValueRecord("System.Text.Encoding.UTF8"), 2)
        .Method<static_cast<void (WWWForm::*)(ScriptString*, Bytes*)>(&WWWForm::AddBinaryData)>("AddBinaryData")
        .MethodRecord(ExcludeFromDocsRecord())
        .Method<static_cast<void (WWWForm::*)(ScriptString*, Bytes*, ScriptString*, ScriptString*)>(&WWWForm::AddBinaryData)>(
            "AddBinaryData")
        .MethodRecord(DefaultValueRecord("null"), 2)
        .MethodRecord(DefaultValueRecord("null"), 3)
        .Method<&WWWForm::get_headers>("get_headers")
        .Method<&WWWForm::get_data>("get_data");

    constexpr uint32_t kPrivateStatic = kScriptFieldPrivate;
    // Registered without the public flag, unlike WWWForm.
    ScriptClassBuilder<WWWTranscoder>(image, "TevloEngine", "WWWTranscoder", object, kScriptClassSealed)
        .StaticField("ucHexChars", &WWWTranscoder::ucHexChars, kPrivateStatic)
        .StaticField("lcHexChars", &WWWTranscoder::lcHexChars, kPrivateStatic)
        .StaticField("urlEscapeChar", &WWWTranscoder::urlEscapeChar, kPrivateStatic)
        .StaticField("urlSpace", &WWWTranscoder::urlSpace, kPrivateStatic)
        .StaticField("urlForbidden", &WWWTranscoder::urlForbidden, kPrivateStatic)
        .StaticField("qpEscapeChar", &WWWTranscoder::qpEscapeChar, kPrivateStatic)
        .StaticField("qpSpace", &WWWTranscoder::qpSpace, kPrivateStatic)
        .StaticField("qpForbidden", &WWWTranscoder::qpForbidden, kPrivateStatic)
        .Method<&WWWTranscoder::StaticConstruct>(".cctor", kScriptMethodPrivate)
        .Method<&WWWTranscoder::Byte2Hex>("Byte2Hex", kScriptMethodPrivate)
        .Method<&WWWTranscoder::URLEncode>("URLEncode")
        .Method<&WWWTranscoder::QPEncode>("QPEncode")
        .MethodRecord(DefaultValueRecord("Encoding.UTF8"), 1)
        .Method<&WWWTranscoder::Encode>("Encode")
        .Method<&WWWTranscoder::ByteArrayContains>("ByteArrayContains", kScriptMethodPrivate)
        .Method<static_cast<bool (*)(ScriptString*, ScriptEncoding*)>(&WWWTranscoder::SevenBitClean)>("SevenBitClean")
        .MethodRecord(DefaultValueRecord("Encoding.UTF8"), 1)
        .Method<static_cast<bool (*)(Bytes*)>(&WWWTranscoder::SevenBitClean)>("SevenBitClean");
}
} // namespace TevloEngine
