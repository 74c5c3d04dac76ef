/*
 * Holds the data of one request and of one response as counted objects with plain getters and
 * setters. The fields carry no lock, so an object shared between threads needs outside ordering.
 */
#pragma once
// A resource request and the response headers a resource handler fills.
#include "platform/browser/cef_ref.h"
#include "platform/browser/cef_types.h"

class CefRequest : public CefBaseRefCounted {
public:
    // The count starts at 0 and becomes 1 when the raw pointer turns into the returned CefRefPtr;
    // the last reference to go deletes the object.
    static CefRefPtr<CefRequest> Create() { return new CefRequest(); }

    CefString GetURL() const { return url_; }
    void SetURL(const CefString& url) { url_ = url; }
    CefString GetMethod() const { return method_; }
    void SetMethod(const CefString& method) { method_ = method; }

private:
    CefString url_;
    CefString method_ = "GET";
    IMPLEMENT_REFCOUNTING(CefRequest);
};

class CefResponse : public CefBaseRefCounted {
public:
    static CefRefPtr<CefResponse> Create() { return new CefResponse(); }

    int GetStatus() const { return status_; }
    void SetStatus(int status) { status_ = status; }
    CefString GetStatusText() const { return statusText_; }
    void SetStatusText(const CefString& text) { statusText_ = text; }
    CefString GetMimeType() const { return mimeType_; }
    void SetMimeType(const CefString& mimeType) { mimeType_ = mimeType; }
    CefString GetCharset() const { return charset_; }
    void SetCharset(const CefString& charset) { charset_ = charset; }
    // Replaces the caller's map with a copy, so later edits to it reach the response through
    // SetHeaderMap alone.
    void GetHeaderMap(HeaderMap& headers) const { headers = headers_; }
    void SetHeaderMap(const HeaderMap& headers) { headers_ = headers; }

private:
    int status_ = 0;
    CefString statusText_;
    CefString mimeType_;
    CefString charset_;
    HeaderMap headers_;
    IMPLEMENT_REFCOUNTING(CefResponse);
};
