// The script side of web requests: forms, their encoders, the header text
// work and the text decoding of WWW, over a host that records what starts.
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>
#include "Platform/ScriptRuntime/ScriptCoreLibrary.h"
#include "Platform/ScriptRuntime/ScriptEncoding.h"
#include "Platform/ScriptRuntime/ScriptHashtable.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Mono/Backend/ScriptingBackendApi.h"
#include "Runtime/Mono/Bindings/ScriptRandomGenerator.h"
#include "Runtime/Network/iPhoneWWW.h"
#include "ScriptApi/Core/Tests/ScriptBridgeTestEnvironment.h"
#include "ScriptApi/Core/WWWApi.h"
#include "ScriptApi/Core/WWWForm.h"
#include "Tools/TestMain/LogCapture.h"

namespace TE = TevloEngine;

namespace
{
using Bytes = ScriptArrayOf<uint8_t>;

// Copies by size, so binary bodies such as the PNG bytes below arrive whole.
Bytes* ByteArray(const std::string& text)
{
    auto* a = static_cast<Bytes*>(ScriptArrayNew(ScriptGetCorlib().byteClass, intptr_t(text.size())));
    std::memcpy(a->Data(), text.data(), text.size());
    return a;
}
std::string Text(Bytes* a) { return a != nullptr ? std::string(reinterpret_cast<const char*>(a->Data()), ScriptArrayLength(a)) : "<null>"; }
ScriptString* Str(const char* utf8) { return ScriptStringNew(utf8); }
std::string Utf8(ScriptString* s) { return s != nullptr ? std::string(ScriptStringToUtf8(s).c_str()) : "<null>"; }

// The lookup takes the address of a key, hence the local variable. A negative index means there is
// no entry, which is turned into a marker so that the case tables can expect a header to be
// missing.
std::string Header(TE::WWWHeaderDictionary* d, const char* key)
{
    ScriptString* k = Str(key);
    const int32_t e = ScriptHashedFind(d, &k);
    return e >= 0 ? Utf8(*static_cast<ScriptString**>(ScriptHashedValueAt(d, e))) : "<absent>";
}

// A host whose transfers the test finishes by hand.
struct Transfer
{
    // Borrowed from the engine; Finish sends the closing events through it.
    iPhoneWWW* download;
    std::string method, body;
    WWWHeaderList headers;
    std::vector<uint8_t> bytes;
};
class ManualHost : public WWWDelegateHost
{
public:
    void* StartWWWGet(iPhoneWWW* d, const WWWHeaderList& h, const char*) override { return Add(d, "GET", h, ""); }
    void* StartWWWPost(iPhoneWWW* d, const WWWHeaderList& h, const char*, const char* data, int length) override
    {
        return Add(d, "POST", h, std::string(data, size_t(length)));
    }
    // The record dies here, so last must not be read after a WWW is disposed until another one has
    // started.
    void DestroyWWWDelegate(void* d) override { delete static_cast<Transfer*>(d); }
    const uint8_t* GetWWWDelegateBytes(void* d) override { return Of(d).bytes.empty() ? nullptr : Of(d).bytes.data(); }
    uint64_t GetWWWDelegateLength(void* d) override { return Of(d).bytes.size(); }
    const char* GetWWWDelegateURL(void*) override { return "http://127.0.0.1/"; }
    void AbortWWWDelegate(void*) override {}
    // The test delivers every event itself.
    void PumpWWWDelegates() override {}
    Transfer* last = nullptr;

    // Ends the last transfer with a body and a header block.
    void Finish(const std::string& body, const std::string& headers)
    {
        // The body is stored before the events because the getters read it from this record as
        // soon as the download counts as finished.
        last->bytes.assign(body.begin(), body.end());
        last->download->OnResponse(200, body.size(), headers.c_str());
        last->download->OnFinished();
    }

private:
    static Transfer& Of(void* d) { return *static_cast<Transfer*>(d); }
    void* Add(iPhoneWWW* d, const char* method, const WWWHeaderList& h, const std::string& body)
    {
        last = new Transfer{d, method, body, h, {}};
        return last;
    }
};

class WWWScriptClasses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetTestMonoManager();
        SetWWWDelegateHost(&host);
    }
    void TearDown() override { SetWWWDelegateHost(nullptr); }
    // Makes the bare script object; a Construct call has to follow before there is a transfer.
    static TE::WWW* New() { return static_cast<TE::WWW*>(ScriptObjectNew(ScriptClassSlot<TE::WWW>::klass)); }
    ManualHost host;
};

// The boundary is random, so a test reads it from the form to build the body it expects.
std::string Boundary(TE::WWWForm* form) { return Text(form->boundary); }
} // namespace

TEST(WWWTranscoder, EncodersEscapeWhatTheirTablesName)
{
    GetTestMonoManager();
    ScriptEncoding* utf8 = ScriptEncodingUtf8();
    // The length given is in script characters, not in UTF-8 bytes: "a b/é" has five characters
    // and encodes to six bytes.
    auto url = [&](const char* text) { return Text(TE::WWWTranscoder::URLEncode(ScriptEncodingGetBytes(utf8, ScriptStringChars(Str(text)), size_t(Str(text)->length)))); };
    auto qp = [&](const char* text) { return Utf8(TE::WWWTranscoder::QPEncode(Str(text), utf8)); };
    // The encoder works on bytes, so é, which is C3 A9 in UTF-8, gives two escapes. Here a space
    // becomes a plus sign and the hex digits are lower case.
    EXPECT_EQ(url("a b/\xc3\xa9"), "a+b%2f%c3%a9");
    // The quoted-printable form differs in three ways: a space becomes an underscore, the escape
    // sign is an equals sign and the hex digits are upper case.
    EXPECT_EQ(qp("a b=\xc3\xa9"), "a_b=3D=C3=A9");
    // Tilde is copied by both, DEL escaped by both.
    EXPECT_EQ(url("~\x7f"), "~%7f");
    EXPECT_EQ(qp("~\x7f"), "~=7F");
    // Every forbidden byte of each table, and a control byte.
    EXPECT_EQ(url("@&;:<>=?\"'/\\!#%+$,{}|^[]`\t"),
        "%40%26%3b%3a%3c%3e%3d%3f%22%27%2f%5c%21%23%25%2b%24%2c%7b%7d%7c%5e%5b%5d%60%09");
    // Since an underscore stands for a space in this encoding, a real one has to be escaped as
    // =5F. The at sign passes through, although the URL encoder escapes it.
    EXPECT_EQ(qp("&;=?\"'%+_@"), "=26=3B=3D=3F=22=27=25=2B=5F@");
    // The high half of the byte comes first, and the digit table passed in decides the case of the
    // letters.
    EXPECT_EQ(Text(TE::WWWTranscoder::Byte2Hex(0xAB, TE::WWWTranscoder::lcHexChars)), "ab");
    // The sizes equal the number of forbidden characters tried above, 25 and 9, so an entry added
    // to a table fails here until the strings above cover it as well.
    EXPECT_EQ(ScriptArrayLength(TE::WWWTranscoder::urlForbidden), 25u);
    EXPECT_EQ(ScriptArrayLength(TE::WWWTranscoder::qpForbidden), 9u);

    // Space (0x20) and tilde (0x7E) both pass while 0x1F fails, so control bytes count as unclean
    // although they fit in seven bits. A string is judged by its encoded bytes: ï becomes C3 AF,
    // which is outside the range.
    EXPECT_TRUE(TE::WWWTranscoder::SevenBitClean(ByteArray("")));
    EXPECT_TRUE(TE::WWWTranscoder::SevenBitClean(ByteArray(" ~")));
    EXPECT_FALSE(TE::WWWTranscoder::SevenBitClean(ByteArray("\x1f")));
    EXPECT_FALSE(TE::WWWTranscoder::SevenBitClean(Str("na\xc3\xafve"), utf8));
}

TEST(WWWForm, UrlEncodedFieldsAndTheirHeader)
{
    GetTestMonoManager();
    TE::WWWForm* form = TE::WWWForm::New();
    EXPECT_EQ(Text(form->get_data()), "") << "no entries, no body";
    form->AddField(Str("name"), Str("a b&c"));
    form->AddField(Str("na\xc3\xafve"), Str("\xc3\xa9"));
    // Each field is encoded with the encoding it was added with: é is the single byte E9 in
    // Latin-1 and gives %e9, where the UTF-8 field before it gives %c3%a9.
    form->AddField(Str("latin"), Str("\xc3\xa9"), ScriptEncodingForCodePage(kScriptCodePageLatin1));
    EXPECT_EQ(Text(form->get_data()), "name=a+b%26c&na%c3%afve=%c3%a9&latin=%e9");
    // Reading the data must not use up or change the entries.
    EXPECT_EQ(Text(form->get_data()), Text(form->get_data())) << "two reads agree";
    // The form keeps parallel lists, so index 0 is the field "name" and index 2 the field "latin".
    // The charset in the type follows the encoding of that field, and a plain field holds a null
    // file name to keep the lists in step.
    EXPECT_EQ(Utf8(form->types->Items()->Data()[0]), "text/plain; charset=\"utf-8\"");
    EXPECT_EQ(Utf8(form->types->Items()->Data()[2]), "text/plain; charset=\"iso-8859-1\"");
    EXPECT_EQ(form->fileNames->Items()->Data()[0], nullptr);

    ScriptHashtable* headers = form->get_headers();
    EXPECT_EQ(ScriptHashtableCount(headers), 1);
    EXPECT_EQ(Utf8(static_cast<ScriptString*>(ScriptHashtableGet(headers, Str("Content-Type")))), "application/x-www-form-urlencoded");
    // The text ends in a space because RaisedBy puts the message after the type name and a colon,
    // and here the message is empty.
    EXPECT_EQ(RaisedBy([&] { form->AddField(Str("x"), nullptr); }), "System.NullReferenceException: ");
}

TEST(WWWForm, TheBoundaryIsFortyLettersOrDigitsFromTheSharedGenerator)
{
    GetTestMonoManager();
    // Making a form draws its boundary from the generator. Seeding with 7 again therefore repeats
    // the first boundary, while the form made after that without a new seed continues the sequence
    // and gets another one.
    SeedScriptRandomGenerator(7);
    const std::string first = Boundary(TE::WWWForm::New());
    ASSERT_EQ(first.size(), 40u);
    for (char c : first)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << int(c);
    SeedScriptRandomGenerator(7);
    EXPECT_EQ(Boundary(TE::WWWForm::New()), first) << "the engine's generator gives the boundary";
    EXPECT_NE(Boundary(TE::WWWForm::New()), first) << "each form takes new values";
}

TEST(WWWForm, MultipartBodiesNameFilesAndEncodeNames)
{
    GetTestMonoManager();
    TE::WWWForm* form = TE::WWWForm::New();
    const std::string b = Boundary(form);
    form->AddField(Str("na\xc3\xafve"), Str("v"));
    // This name is plain ASCII but contains =?, the opening of a MIME encoded word, so it has to
    // be encoded too: x=?y becomes x=3D=3Fy between the markers.
    form->AddField(Str("x=?y"), Str("w"));
    // The eight bytes of the PNG signature and one more.
    const std::string png("\x89PNG\r\n\x1a\n!", 9);
    form->AddBinaryData(Str("pic"), ByteArray(png));
    // The signature alone is not enough: with nine bytes "pic" is typed image/png and named
    // pic.png, while these eight give application/octet-stream and sig.dat.
    form->AddBinaryData(Str("sig"), ByteArray(png.substr(0, 8)));
    // A file name and type given by the caller are used as they are, apart from the encoding of
    // the é in the name.
    form->AddBinaryData(Str("doc"), ByteArray("%"), Str("f\xc3\xa9.txt"), Str("text/x"));
    const std::string crlf = "\r\n";
    // Builds one expected part. The line break comes before the boundary, so the whole body starts
    // with one, and an empty file name leaves out the filename attribute, as plain fields do.
    auto part = [&](const std::string& type, const std::string& name, const std::string& file, const std::string& body) {
        std::string p = crlf + "--" + b + crlf + "Content-Type: " + type + crlf + "Content-disposition: form-data; name=\"" + name + "\"";
        if (!file.empty())
            p += "; filename=\"" + file + "\"";
        return p + crlf + crlf + body;
    };
    // After the last part comes the closing boundary, marked by two more dashes and followed by a
    // line break.
    const std::string expected = part("text/plain; charset=\"utf-8\"", "=?utf-8?Q?na=C3=AFve?=", "", "v") +
        part("text/plain; charset=\"utf-8\"", "=?utf-8?Q?x=3D=3Fy?=", "", "w") + part("image/png", "pic", "pic.png", png) +
        part("application/octet-stream", "sig", "sig.dat", png.substr(0, 8)) +
        part("text/x", "doc", "=?utf-8?Q?f=C3=A9.txt?=", "%") + crlf + "--" + b + "--" + crlf;
    EXPECT_EQ(Text(form->get_data()), expected);
    EXPECT_EQ(Utf8(static_cast<ScriptString*>(ScriptHashtableGet(form->get_headers(), Str("Content-Type")))),
        "multipart/form-data; boundary=\"" + b + "\"");

    // A null array still turns the form multipart before the call raises.
    TE::WWWForm* empty = TE::WWWForm::New();
    EXPECT_EQ(RaisedBy([&] { empty->AddBinaryData(Str("n"), nullptr); }), "System.NullReferenceException: ");
    EXPECT_TRUE(empty->containsFiles);
    // With no entries, a multipart form still sends its closing boundary, whereas a form without
    // files and fields gives an empty body.
    EXPECT_EQ(Text(empty->get_data()), crlf + "--" + Boundary(empty) + "--" + crlf);
}

TEST(WWWScriptText, HeaderBlocksAreParsedLineByLine)
{
    GetTestMonoManager();
    const struct
    {
        const char* block;
        std::vector<std::pair<const char*, const char*>> expected;
        // The total catches entries that the expected list does not mention; keys expected to be
        // absent are not part of it.
        int32_t count;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset='ISO-8859-1'",
            {{"STATUS", "HTTP/1.1 200 OK"}, {"CONTENT-TYPE", "text/html; charset='ISO-8859-1'"}}, 2},
        // A colon without a space is skipped, later lines replace earlier ones.
        {"X-A: 1\nbroken:line\rX-a: 2\r\n\r\n", {{"X-A", "2"}, {"BROKEN", "<absent>"}}, 1},
        // A first line without HTTP is a header line like any other.
        {"Server: here\nHTTP/1.0 500 x", {{"SERVER", "here"}, {"STATUS", "<absent>"}}, 1},
        {"", {}, 0},
    };
    // Names are stored in upper case, so X-A and X-a share one entry and the value 2 replaces 1. A
    // lone carriage return also ends a line, which is why X-a is found after "broken:line".
    for (const auto& c : cases)
    {
        TE::WWWHeaderDictionary* d = TE::WWW::ParseHTTPHeaderString(Str(c.block));
        EXPECT_EQ(ScriptCollectionCount(d), c.count) << c.block;
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(Header(d, key), value) << c.block;
    }
    EXPECT_EQ(RaisedBy([] { TE::WWW::ParseHTTPHeaderString(nullptr); }), "System.ArgumentException: input was null to ParseHTTPHeaderString");

    // No table gives no array, which is different from an array of length zero.
    EXPECT_EQ(TE::WWW::FlattenedHeadersFrom(nullptr), nullptr);
    ScriptHashtable* table = ScriptHashtableNew();
    const int32_t one = 1;
    ScriptHashtableSet(table, Str("A"), Str("1"));
    // A value that is not a string is accepted: this boxed integer still takes its place in the
    // flat array.
    ScriptHashtableSet(table, Str("B"), ScriptValueBox(ScriptGetCorlib().int32Class, &one));
    ScriptArrayOf<ScriptString*>* flat = TE::WWW::FlattenedHeadersFrom(table);
    ASSERT_EQ(ScriptArrayLength(flat), 4u);
    // Two entries flatten to four elements, each name directly before its value.
    EXPECT_EQ(Utf8(flat->Data()[0]) + Utf8(flat->Data()[1]) + Utf8(flat->Data()[2]), "A1B");
    // A null value raises, unlike in PairScriptHeaders, which reads a null element as empty text.
    ScriptHashtableSet(table, Str("C"), nullptr);
    EXPECT_EQ(RaisedBy([&] { TE::WWW::FlattenedHeadersFrom(table); }), "System.NullReferenceException: ");
}

TEST_F(WWWScriptClasses, TextFollowsTheCharsetOfTheResponse)
{
    const struct
    {
        const char* headers;
        std::string body;
        const char* text;
        // Null means that decoding must log nothing at all.
        const char* logged;
    } cases[] = {
        {"Content-Type: text/plain\n", "\xc3\xa9", "\xc3\xa9", nullptr},
        {"", "\xc3\xa9", "\xc3\xa9", nullptr},
        {"Content-Type: text/html; charset='ISO-8859-1'\n", "\xe9", "\xc3\xa9", nullptr},
        {"content-type: text/html; CharSet = \" latin1 \" \n", "\xe9", "\xc3\xa9", nullptr},
        {"Content-Type: text/plain; charset=utf-8; format=flowed\n", "\xc3\xa9", "\xc3\xa9", nullptr},
        // A quoted name followed by another parameter keeps its name.
        {"Content-Type: text/plain; charset=\"iso-8859-1\"; x=y\n", "\xe9", "\xc3\xa9", nullptr},
        {"Content-Type: text/plain; charset\n", "\xc3\xa9", "\xc3\xa9", nullptr},
        {"Content-Type: text/plain; charset=klingon\n", "\xc3\xa9", "\xc3\xa9", "Unsupported encoding: 'klingon'"},
        {"Content-Type: text/plain; charset=us-ascii\n", "a\xe9", "a?", nullptr},
    };
    // The body byte E9 is é in Latin-1, so it must come out as C3 A9 in UTF-8. The charset name is
    // found whatever its case, and quotes and spaces around it are dropped. Without a usable name
    // the body is read as UTF-8, with a log entry when a name was given but is unknown. ASCII
    // turns the byte E9 into a question mark.
    for (const auto& c : cases)
    {
        TE::WWW* www = New();
        www->Construct(Str("http://127.0.0.1/text"));
        // Both getters refuse to work before the end of the transfer, each with a message of its
        // own.
        EXPECT_EQ(RaisedBy([&] { www->get_text(); }), "TevloEngine.TevloException: WWW is not ready downloading yet");
        EXPECT_EQ(RaisedBy([&] { www->get_responseHeaders(); }), "TevloEngine.TevloException: WWW is not finished downloading yet");
        host.Finish(c.body, c.headers);
        // Made after Finish and anew in each round, so the count covers what get_text logs for
        // this case.
        LogCapture log;
        EXPECT_EQ(Utf8(www->get_text()), c.text) << c.headers;
        if (c.logged != nullptr)
            EXPECT_TRUE(log.Contains(c.logged)) << c.headers;
        else
            EXPECT_EQ(log.Count(), 0u) << c.headers;
        www->Dispose();
        EXPECT_EQ(www->m_Ptr, nullptr);
    }
}

TEST_F(WWWScriptClasses, AFormPostsItsDataWithItsOneHeader)
{
    TE::WWWForm* form = TE::WWWForm::New();
    form->AddField(Str("a"), Str("1 2"));
    TE::WWW* www = New();
    // The form supplies both the body and the headers; the field value "1 2" arrives as 1+2.
    www->ConstructWithForm(Str("http://127.0.0.1/echo"), form);
    ASSERT_NE(host.last, nullptr);
    EXPECT_EQ(host.last->method, "POST");
    EXPECT_EQ(host.last->body, "a=1+2");
    // The form's header is followed by the engine's own version header, as with headers passed by
    // hand.
    EXPECT_EQ(host.last->headers,
        (WWWHeaderList{{"Content-Type", "application/x-www-form-urlencoded"}, {"X-Tevlo-Version", "4.6.6f2"}}));
    host.Finish("ok", "HTTP/1.1 200 OK\nContent-Type: text/plain\n");
    EXPECT_EQ(Header(www->get_responseHeaders(), "CONTENT-TYPE"), "text/plain");
    // The finalizer lets go of the download just as Dispose does, so a WWW that a script forgets
    // still gives it up.
    www->Finalize();
    EXPECT_EQ(www->m_Ptr, nullptr);

    // A form without fields sends no body, so it is a GET.
    TE::WWW* empty = New();
    empty->ConstructWithForm(Str("http://127.0.0.1/echo"), TE::WWWForm::New());
    EXPECT_EQ(host.last->method, "GET");
    empty->Dispose();
    EXPECT_EQ(RaisedBy([&] { New()->ConstructWithForm(Str("http://127.0.0.1/echo"), nullptr); }), "System.NullReferenceException: ");
}
