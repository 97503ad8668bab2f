// The workshop database through COM automation, as Windows programs reach
// it: the object is created by its class identifier and its operations are
// called by their place in the interface's method table.
#ifdef _WIN32
#include "DbExport.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

namespace kalverin {

// IBrevikDB: IDispatch, then the application's six operations.  Only their
// order and arguments are known; the names are ours.  Outside an anonymous
// namespace on purpose: there the compiler sees no class that implements
// it and turns each call into a call of the pure virtual stub.
struct IBrevikDB : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE SetLanguage(int language) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutEcu(BSTR ecu, BSTR bosch, BSTR eprom, VARIANT empty1, BSTR make,
                                             VARIANT empty2, BSTR engine, VARIANT empty3) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutFaults(BSTR faults) = 0;
    virtual HRESULT STDMETHODCALLTYPE Open() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE Show() = 0;
};

namespace {

IBrevikDB *object(void *p)
{
    return static_cast<IBrevikDB *>(p);
}

// A wide string the callee may read and not keep.
class Bstr {
public:
    explicit Bstr(const QString &s) : b_(SysAllocStringLen(reinterpret_cast<const OLECHAR *>(s.utf16()), UINT(s.size()))) {}
    ~Bstr() { SysFreeString(b_); }
    Bstr(const Bstr &) = delete;
    Bstr &operator=(const Bstr &) = delete;
    operator BSTR() const { return b_; }

private:
    BSTR b_;
};

// The empty positions of PutEcu: a zero.
VARIANT zero()
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = 0;
    return v;
}

// The text a failed call leaves: the object's error information if it
// gave any, else the system's text for the result.
QString errorText(HRESULT hr)
{
    IErrorInfo *info = nullptr;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR d = nullptr;
        QString text;
        if (SUCCEEDED(info->GetDescription(&d)) && d)
            text = QString::fromWCharArray(d, int(SysStringLen(d)));
        SysFreeString(d);
        info->Release();
        if (!text.isEmpty())
            return text;
    }
    wchar_t *msg = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, DWORD(hr), 0, reinterpret_cast<LPWSTR>(&msg), 0, nullptr);
    QString text = n ? QString::fromWCharArray(msg, int(n)).trimmed()
                     : QStringLiteral("Error 0x%1").arg(quint32(hr), 8, 16, QLatin1Char('0'));
    if (msg)
        LocalFree(msg);
    return text;
}

} // namespace

DbExport::DbExport(DbMessageSink &messages) : m_messages(messages)
{
    // The window thread's apartment; a second call on a thread that has
    // one already changes nothing.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

DbExport::~DbExport()
{
    release();
}

void DbExport::release()
{
    if (m_object) {
        object(m_object)->Release();
        m_object = nullptr;
    }
}

bool DbExport::connectService()
{
    // Each press makes a new object; the previous reference goes first.
    release();
    CLSID cls{};
    IID iid{};
    if (FAILED(CLSIDFromString(const_cast<LPOLESTR>(brevikdb::kClassId), &cls))
        || FAILED(IIDFromString(const_cast<LPOLESTR>(brevikdb::kInterfaceId), &iid)))
        return false;
    void *p = nullptr;
    const HRESULT hr = CoCreateInstance(cls, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, iid, &p);
    if (FAILED(hr) || !p)
        return false;
    m_object = p;
    return true;
}

bool DbExport::check(long result)
{
    if (SUCCEEDED(HRESULT(result)))
        return true;
    m_messages.showError(errorText(HRESULT(result)));
    return false;
}

DbExport::Result DbExport::run(Lang language, Payload payload, const DbIdent *ident, const QList<DbFaultRow> *rows)
{
    using namespace brevikdb;
    if (!connectService()) {
        m_messages.showMessage(notInstalledText(language));
        return Result::NotInstalled;
    }
    IBrevikDB *db = object(m_object);
    if (!check(db->Open()) || !check(db->Show()))
        return Result::CallFailed;
    // The database speaks Russian and English only; German users get its
    // English.
    if (!check(db->SetLanguage(language == Lang::Russian ? kLanguageRussian : kLanguageEnglish)))
        return Result::CallFailed;
    if (payload == Payload::Ident) {
        const Bstr ecu(ident->ecu), bosch(ident->boschNumber), eprom(ident->eprom), make(QStringLiteral("Opel")),
            engine(ident->engine);
        if (!check(db->PutEcu(ecu, bosch, eprom, zero(), make, zero(), engine, zero())))
            return Result::CallFailed;
    } else if (payload == Payload::Faults) {
        const Bstr text(faultText(*rows));
        if (!check(db->PutFaults(text)))
            return Result::CallFailed;
    }
    if (!check(db->Close()))
        return Result::CallFailed;
    return Result::Done;
}

} // namespace kalverin
#endif
