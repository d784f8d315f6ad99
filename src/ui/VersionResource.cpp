#include "VersionResource.h"

#include "ProgramIconPng.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

// Builds a VS_VERSIONINFO block at compile time: each node is its length, its value length, its type, its key
// in UTF-16 and its value, with its value and its children aligned on four bytes.
class BlockWriter
{
public:
    static constexpr std::size_t Capacity = 4096;

    constexpr std::size_t Begin(std::u16string_view key, std::size_t valueLength, bool text)
    {
        Align();
        const std::size_t start = m_size;
        U16(0);
        U16(valueLength);
        U16(text ? 1 : 0);
        Text(key);
        Align();
        return start;
    }
    constexpr void End(std::size_t start)
    {
        const std::size_t length = m_size - start;
        m_bytes[start] = static_cast<unsigned char>(length & 0xFF);
        m_bytes[start + 1] = static_cast<unsigned char>(length >> 8);
    }
    constexpr void String(std::u16string_view key, std::u16string_view value)
    {
        // An empty value is stored without even its terminating zero, so it reads as missing.
        const std::size_t node = Begin(key, value.empty() ? 0 : value.size() + 1, true);
        if (!value.empty())
            Text(value);
        End(node);
    }
    constexpr void U16(std::size_t v)
    {
        m_bytes[m_size++] = static_cast<unsigned char>(v & 0xFF);
        m_bytes[m_size++] = static_cast<unsigned char>((v >> 8) & 0xFF);
    }
    constexpr void U32(std::uint32_t v)
    {
        U16(v & 0xFFFF);
        U16(v >> 16);
    }
    constexpr void Text(std::u16string_view text)
    {
        for (char16_t c : text)
            U16(c);
        U16(0);
    }
    constexpr void Align()
    {
        while (m_size % 4 != 0)
            m_bytes[m_size++] = 0;
    }
    constexpr std::size_t Size() const { return m_size; }
    constexpr unsigned char At(std::size_t i) const { return m_bytes[i]; }

private:
    std::array<unsigned char, Capacity> m_bytes{};
    std::size_t m_size = 0;
};

constexpr BlockWriter WriteVersionBlock()
{
    BlockWriter w;
    const std::size_t root = w.Begin(u"VS_VERSION_INFO", 52, false);
    // VS_FIXEDFILEINFO: signature, structure version, file and product versions (1.0.0.1 and 1.0.0.0), flags
    // mask and flags, system (unspecified), type (an application), subtype, date.
    for (std::uint32_t v :
         {0xFEEF04BDu, 0x00010000u, 0x00010000u, 0x00000001u, 0x00010000u, 0x00000000u, 0x3Fu, 0u, 0u, 1u, 0u, 0u, 0u})
        w.U32(v);
    w.Align();
    const std::size_t stringInfo = w.Begin(u"StringFileInfo", 0, true);
    const std::size_t table = w.Begin(u"040C04E4", 0, true);
    w.String(u"CompanyName", u"Projet Quorvelle");
    w.String(u"FileDescription", u"Changement automatique du fond d'écran");
    w.String(u"FileVersion", u"1.0.0.1");
    w.String(u"InternalName", u"");
    w.String(u"LegalCopyright", u"Copyright © les auteurs de Quorvelle");
    w.String(u"LegalTrademarks", u"Aucune marque déposée");
    w.String(u"OriginalFilename", u"quorvelle");
    w.String(u"ProductName", u"Quorvelle");
    w.String(u"ProductVersion", u"1.0");
    w.String(u"Comments", u"Version pour Linux, écrite avec Qt 6");
    w.End(table);
    w.End(stringInfo);
    w.Align();
    const std::size_t varInfo = w.Begin(u"VarFileInfo", 0, true);
    const std::size_t translation = w.Begin(u"Translation", 4, false);
    w.U16(0x040C);
    w.U16(0x04E4);
    w.End(translation);
    w.End(varInfo);
    w.End(root);
    return w;
}

constexpr BlockWriter Written = WriteVersionBlock();

template <std::size_t N> constexpr std::array<unsigned char, N> Trim(const BlockWriter& w)
{
    std::array<unsigned char, N> bytes{};
    for (std::size_t i = 0; i < N; ++i)
        bytes[i] = w.At(i);
    return bytes;
}

// The sections are read back from the file by their names; "used" keeps them although nothing refers to them by
// symbol.
__attribute__((section(".quorvelle_version"), used)) constexpr std::array<unsigned char, Written.Size()> VersionBlock =
    Trim<Written.Size()>(Written);
__attribute__((section(".quorvelle_icon"), used)) constexpr std::array<unsigned char, ProgramIconPng::Bytes.size()>
    IconBytes = ProgramIconPng::Bytes;

} // namespace

namespace VersionResource {

QByteArray Block()
{
    return QByteArray(reinterpret_cast<const char*>(VersionBlock.data()), qsizetype(VersionBlock.size()));
}

QImage Icon()
{
    return QImage::fromData(IconBytes.data(), int(IconBytes.size()), "PNG");
}

} // namespace VersionResource
