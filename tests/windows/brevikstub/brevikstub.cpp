// A workshop-database automation server for the tests: an in-process COM
// server of the database's class whose interface logs every call, in
// order, to the file KALVERIN_BREVIK_LOG names.  KALVERIN_BREVIK_FAIL names
// one operation that fails (with the description "stub refuses NAME").
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

const CLSID kClass = {0x507BBB9B, 0xB6A1, 0x4DDC, {0x99, 0xCA, 0x30, 0xEC, 0x98, 0xE7, 0x71, 0x19}};
const IID kInterface = {0x0F03DFF2, 0x87AF, 0x48B1, {0xB3, 0xAE, 0x04, 0xE7, 0x0E, 0xC9, 0x31, 0xDD}};
std::atomic<long> g_objects{0};

std::string utf8(const wchar_t *w, int n)
{
    if (!w || n <= 0)
        return {};
    const int len = WideCharToMultiByte(CP_UTF8, 0, w, n, nullptr, 0, nullptr, nullptr);
    std::string s(std::size_t(len), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w, n, s.data(), len, nullptr, nullptr);
    return s;
}

std::string bstr(BSTR b)
{
    return utf8(b, b ? int(SysStringLen(b)) : 0);
}

std::string variant(const VARIANT &v)
{
    if (v.vt == VT_I4)
        return "i4:" + std::to_string(v.lVal);
    return "vt:" + std::to_string(v.vt);
}

// Every byte of the text as hex, so line breaks show as they came.
std::string hex(const std::string &s)
{
    static const char *d = "0123456789ABCDEF";
    std::string h;
    for (unsigned char c : s) {
        h += d[c >> 4];
        h += d[c & 15];
    }
    return h;
}

HRESULT logCall(const char *name, const std::string &args = {})
{
    char path[1024];
    if (GetEnvironmentVariableA("KALVERIN_BREVIK_LOG", path, sizeof path)) {
        if (FILE *f = std::fopen(path, "ab")) {
            std::fprintf(f, "%s%s%s\n", name, args.empty() ? "" : " ", args.c_str());
            std::fclose(f);
        }
    }
    char fail[64];
    if (GetEnvironmentVariableA("KALVERIN_BREVIK_FAIL", fail, sizeof fail) && std::string(fail) == name) {
        ICreateErrorInfo *create = nullptr;
        if (SUCCEEDED(CreateErrorInfo(&create))) {
            const std::wstring text = L"stub refuses " + std::wstring(name, name + std::strlen(name));
            create->SetDescription(const_cast<LPOLESTR>(text.c_str()));
            IErrorInfo *info = nullptr;
            if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, reinterpret_cast<void **>(&info)))) {
                SetErrorInfo(0, info);
                info->Release();
            }
            create->Release();
        }
        return E_FAIL;
    }
    return S_OK;
}

struct IBrevikDB : public IDispatch {
    virtual HRESULT STDMETHODCALLTYPE SetLanguage(int language) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutEcu(BSTR, BSTR, BSTR, VARIANT, BSTR, VARIANT, BSTR, VARIANT) = 0;
    virtual HRESULT STDMETHODCALLTYPE PutFaults(BSTR faults) = 0;
    virtual HRESULT STDMETHODCALLTYPE Open() = 0;
    virtual HRESULT STDMETHODCALLTYPE Close() = 0;
    virtual HRESULT STDMETHODCALLTYPE Show() = 0;
};

class Db final : public IBrevikDB {
public:
    Db() { ++g_objects; }
    virtual ~Db() { --g_objects; }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == kInterface) {
            *out = static_cast<IBrevikDB *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ULONG(++refs_); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        const long r = --refs_;
        if (r == 0)
            delete this;
        return ULONG(r);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT *n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo **) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR *, UINT, LCID, DISPID *) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS *, VARIANT *, EXCEPINFO *, UINT *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SetLanguage(int language) override { return logCall("SetLanguage", std::to_string(language)); }
    HRESULT STDMETHODCALLTYPE PutEcu(BSTR a, BSTR b, BSTR c, VARIANT d, BSTR e, VARIANT f, BSTR g, VARIANT h) override
    {
        return logCall("PutEcu", bstr(a) + "|" + bstr(b) + "|" + bstr(c) + "|" + variant(d) + "|" + bstr(e) + "|"
                                     + variant(f) + "|" + bstr(g) + "|" + variant(h));
    }
    HRESULT STDMETHODCALLTYPE PutFaults(BSTR faults) override { return logCall("PutFaults", hex(bstr(faults))); }
    HRESULT STDMETHODCALLTYPE Open() override { return logCall("Open"); }
    HRESULT STDMETHODCALLTYPE Close() override { return logCall("Close"); }
    HRESULT STDMETHODCALLTYPE Show() override { return logCall("Show"); }

private:
    std::atomic<long> refs_{1};
};

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void **out) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown *outer, REFIID riid, void **out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        Db *db = new Db;
        const HRESULT hr = db->QueryInterface(riid, out);
        db->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

} // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID cls, REFIID riid, void **out)
{
    if (cls != kClass)
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, out);
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE DllCanUnloadNow()
{
    return g_objects.load() == 0 ? S_OK : S_FALSE;
}
