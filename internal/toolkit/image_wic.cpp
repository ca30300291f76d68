// PNG decoding and encoding through WIC.
#include <wincodec.h>

#include <cstring>

#include "internal/base/utf.h"
#include "internal/toolkit/image.h"
#include "internal/toolkit/render.h"
#include "internal/toolkit/win_com.h"

namespace quorvex::toolkit {

namespace {

using win::ComPtr;

// COM must be ready on the calling thread before the factory can be created, so EnsureCom comes
// first. On failure the pointer is null and the error is set.
Result<ComPtr<IWICImagingFactory>> Factory() {
  win::EnsureCom();
  ComPtr<IWICImagingFactory> f;
  HRESULT hr = win::CreateWicFactory(IID_PPV_ARGS(&f));
  if (FAILED(hr)) return {nullptr, win::HrError("create imaging factory", hr)};
  return {f, {}};
}

}  // namespace

// Chains stream, decoder, frame and converter, with hr carrying the first failure: once it is set
// the later steps are skipped, and one check at the end reports it. The ComPtr objects release
// whatever was created on every return path.
Result<Image> Image::DecodePNG(std::span<const unsigned char> png) {
  auto factory = Factory();
  if (factory.err) return {{}, Error::Wrap("decode png", factory.err)};
  IWICImagingFactory* f = factory.value.Get();
  ComPtr<IWICStream> stream;
  HRESULT hr = f->CreateStream(&stream);
  if (SUCCEEDED(hr)) {
    // The stream reads png in place without copying it, so the bytes must outlive the stream; both
    // last for the whole call. The cast is needed because the interface takes a non-const pointer.
    hr =
        stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size()));
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (SUCCEEDED(hr)) {
    hr = f->CreateDecoder(GUID_ContainerFormatPng, nullptr, &decoder);
  }
  if (SUCCEEDED(hr)) hr = decoder->Initialize(stream.Get(), WICDecodeMetadataCacheOnDemand);
  ComPtr<IWICBitmapFrameDecode> frame;
  if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
  ComPtr<IWICFormatConverter> conv;
  if (SUCCEEDED(hr)) hr = f->CreateFormatConverter(&conv);
  if (SUCCEEDED(hr)) {
    hr = conv->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone,
                          nullptr, 0, WICBitmapPaletteTypeCustom);
  }
  UINT w = 0, h = 0;
  if (SUCCEEDED(hr)) hr = conv->GetSize(&w, &h);
  // The upper bound also keeps the arithmetic below in range: 16384 x 16384 pixels take 2^30
  // bytes, which fits the UINT size passed to CopyPixels.
  if (SUCCEEDED(hr) && (w == 0 || h == 0 || w > 16384 || h > 16384)) hr = WINCODEC_ERR_BADIMAGE;
  std::vector<uint32_t> px;
  if (SUCCEEDED(hr)) {
    px.resize(static_cast<size_t>(w) * h);
    // Premultiplied BGRA bytes are the native-endian ARGB words images hold.
    hr = conv->CopyPixels(nullptr, w * 4, static_cast<UINT>(px.size() * 4),
                          reinterpret_cast<BYTE*>(px.data()));
  }
  if (FAILED(hr)) return {{}, win::HrError("decode png", hr)};
  return {FromPremultiplied(static_cast<int>(w), static_cast<int>(h), std::move(px)), {}};
}

// Uses the same hr chain as DecodePNG, in the order the encoder requires: the frame is
// initialized, then given its size and pixel format, then its pixels, and is committed last.
Error Surface::WritePNG(const std::string& path) const {
  // Checked first, so an empty surface fails before a file is created at path.
  if (width() <= 0 || height() <= 0) return Error("write " + path + ": no image");
  auto factory = Factory();
  if (factory.err) return Error::Wrap("write " + path, factory.err);
  IWICImagingFactory* f = factory.value.Get();
  // WIC takes a UTF-16 file name.
  const std::wstring wpath = Widen(path);
  ComPtr<IWICStream> stream;
  HRESULT hr = f->CreateStream(&stream);
  if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(wpath.c_str(), GENERIC_WRITE);
  ComPtr<IWICBitmapEncoder> enc;
  if (SUCCEEDED(hr)) hr = f->CreateEncoder(GUID_ContainerFormatPng, nullptr, &enc);
  if (SUCCEEDED(hr)) hr = enc->Initialize(stream.Get(), WICBitmapEncoderNoCache);
  ComPtr<IWICBitmapFrameEncode> frame;
  if (SUCCEEDED(hr)) hr = enc->CreateNewFrame(&frame, nullptr);
  if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
  if (SUCCEEDED(hr)) hr = frame->SetSize(static_cast<UINT>(width()), static_cast<UINT>(height()));
  // PNG holds straight alpha: hand WIC the premultiplied pixels as a bitmap and let it
  // convert to the encoder's format.
  ComPtr<IWICBitmap> bmp;
  if (SUCCEEDED(hr)) {
    // Rows are passed as width * 4 bytes, without padding. The cast is there because the interface
    // takes a non-const pointer.
    hr = f->CreateBitmapFromMemory(static_cast<UINT>(width()), static_cast<UINT>(height()),
                                   GUID_WICPixelFormat32bppPBGRA, static_cast<UINT>(width()) * 4,
                                   static_cast<UINT>(width()) * height() * 4,
                                   reinterpret_cast<BYTE*>(const_cast<uint32_t*>(data())), &bmp);
  }
  ComPtr<IWICFormatConverter> conv;
  if (SUCCEEDED(hr)) hr = f->CreateFormatConverter(&conv);
  if (SUCCEEDED(hr)) {
    hr = conv->Initialize(bmp.Get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr,
                          0, WICBitmapPaletteTypeCustom);
  }
  // A variable because SetPixelFormat writes back the format the encoder chose, which may differ
  // from the one asked for.
  WICPixelFormatGUID fmt = GUID_WICPixelFormat32bppBGRA;
  if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&fmt);
  if (SUCCEEDED(hr)) hr = frame->WriteSource(conv.Get(), nullptr);
  if (SUCCEEDED(hr)) hr = frame->Commit();
  // The frame has to be committed before the encoder, whose own Commit finishes the file.
  if (SUCCEEDED(hr)) hr = enc->Commit();
  if (FAILED(hr)) return win::HrError("write " + path, hr);
  return {};
}

}  // namespace quorvex::toolkit
