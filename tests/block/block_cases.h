// SPDX-FileCopyrightText: 2026-2027 XXTEA Workbench developers
// SPDX-License-Identifier: MIT
#pragma once
// The block panel's cases, one table for every face that shows the panel: the core's
// conversion, the window's panel and the command line run the same texts and expect the same
// ciphertexts and errors. Every case is encrypted under the key its words give; the expected
// ciphertexts of the long blocks come from Crypto++'s BTEA, not from this program.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "block/block_text.h"
#include "numeric/field_at_fault.h"

// The key of row 2, as the panel's key fields start.
inline constexpr std::array<std::string_view, 4> Row2KeyTexts{"9e3779b9", "7f4a7c15", "f39cc060",
                                                              "5cedc834"};

struct BlockCase {
    std::string block;  // the text typed, as it is
    std::array<std::string_view, 4> key = Row2KeyTexts;
    std::string encrypted = {};  // the Ciphertext field's text after Encrypt Block
    std::string error = {};      // or the error's message (the box adds its full stop)
    FieldAtFault atFault = {};   // and the field the error is about
    // The window's text field keeps its line breaks as LF alone: a CR inside the text never
    // reaches the conversion from there, so the window's test leaves the case out.
    bool crInText = false;
};

// `words` words of bytes i * 37 + 11, lowercase: no two neighbouring words alike.
inline std::string CountingBlock(size_t words) {
    std::string text;
    for (size_t i = 0; i < 4 * words; ++i) {
        const unsigned byte = (i * 37 + 11) % 256;
        text += "0123456789abcdef"[byte / 16];
        text += "0123456789abcdef"[byte % 16];
    }
    return text;
}

// Under row 2's key, CountingBlock(n) encrypts to these, for n = 3, 4, 52, 53, 512.
inline constexpr std::string_view CountingCipher3 = "0FE64783C9B5842B7F64C208";
inline constexpr std::string_view CountingCipher4 = "5945FB7CADEF8DBA640B3DF21B6FD5FA";
inline constexpr std::string_view CountingCipher52 =
    "ED014838B557E7CFD3D58D7223CB6BD7079F162089CED0DA8C759D326DE6C99E"
    "88CB91251C574F6A6B38AC9089F13C494983810113D95C65A72F1964D11CA52F"
    "4A3B04777BD3953DD8267917B32D59852EFFA27B66244B30F685545E33B45093"
    "6D9870FCAA773AB3B228729F6EE9B7D15452FF4C5BF2F0C834BB894320819B38"
    "FEA1DF10334B69B95A60DA9698030BE8BC3CF5C1135543320634C3F49A0C39A4"
    "44BEFDCFFD5602D268794C462AB9FE6C5021725E267E5C78F38DCAF308091F58"
    "ECF3990A01D3E5EDA417F0DED2EEFDD1";
inline constexpr std::string_view CountingCipher53 =
    "E14A268638CB1A85D78A43FF8815D0BFBAE7D7D3009AED4D2E8E87BF74C120EB"
    "B1BA386780181236FD1FBB3B526D061BD78F207A7111F11D8328749F6E2036EB"
    "C0EAFFE223E111C75B68C8C74C358D3347BEF99492AC0640B00AE32B3A060435"
    "3F3C4F40AA5BDBCC3F4CB3EC6FDE612D4AB72EF91B76B102A438D9DFC938A3D0"
    "0AC38860CF85686AE65DDDBF7F829718553142AC49CDFB3ED08E3D3C8691E965"
    "90B99EE4B3B22F4FCB0DE19F1652920F0B72332ED353E02420B14567C6DC9193"
    "FD5418C56F7D2C414EA642326DD63B5822E02ECD";
inline constexpr std::string_view CountingCipher512 =
    "E9DC7883DA0D66EBFE09CEB9A0C019D6A354411472B81AF1B6AAA009538A6069"
    "E539A5B567EEFF7FB79CE7CE47AC6DD6900084B672535CCA68099E122B39A4CE"
    "B2512BF06D06344F7B9ACBEE8FE8896A5729A26F4993F592F710BB672469F521"
    "1F02D610DE666CF89443264583E824A9B1434957B40C66331D729B4C716E30C1"
    "AA719DFE77B4E4B50F84AB98059D61EDCABAAEC862851A66B5ADF932CBDEFADD"
    "06E19E94CF977D51FC8174FFDABB2E0A15D9E5A9B65DF1E571E8DD9EE2D89407"
    "38A9800F3AD6B718A576E42FC5F6E8F05378AF77D4E36DFBDDEB268F4B9B4512"
    "4749311B74C17FA33A2A7DB2AEB0FD227C81B6C58547AE11CDD874E2F22D554F"
    "438407DA0F684DE899E8C56BDBFECE24E220061B86EDA6FFA055C5AA234D5130"
    "E36BFD1DB6A04D2D873D4669E674F10A16DBAC37EC9D42B82946B66829D1BCEE"
    "BE6E6A89B3D1069379281ECA5699ADE2D2440D18056F2362C14E27ACEE6CEDF6"
    "C120006B534BE8A8347DDE70AB594ABD7572FE90A4755CEDF889CAC8A13F3578"
    "8954321E6726F5A61955F89B47F569639A7188AA9577BCF13BA5F187F39AAD4D"
    "AF81E9B53227E02B38E2CFE08F9C900E87A959A66B15B23A33E7063B63BDCBE0"
    "169D1DF58010739908FE6E9EE2FC61A5AD618511AEB8989070622BA7246C86CE"
    "9EFC5616ADA21B61569F5C987C1B14B24A3869BE5A83763C092A13EC24A3DC3B"
    "E029010363C6E9C1959102519DD30235797AB7985FCA6B216CBF06A0DB568F09"
    "60280F212F4CA4663E00CDAF9233AD9883298269E0FDAD3428219F32A263DAD7"
    "6FD582EC9E9A33A86EEE19712A32408262527FC49FD0CE78EF926EBF0C8D1E9E"
    "2B8D6C1D2BEDD4464D7248008035F2C8661CA697DF4B98705CF3DD665042B961"
    "AEAA2E0EBA1FC0C5178056B274E60D8E8D2A1BB55A24A5E73CADEC51122E8007"
    "2065D722DF72075AD5A6E89085719691C8EF971BF19CC8502BAB39F6DCE96B27"
    "07C1450C870C6DB58E275488858EE168F432E8F8D7CFCF916EECCC19AF94B46E"
    "6EDA509E90E94AF378B61408E1B146B4D6ED6645530E358E6B208815C88EF3CE"
    "AA7BF317BE1C5B3A544EAF66FAAB8D5B143800D7DEACE5CDD503DA78294B843E"
    "1335F0009430922D2CA8654AFA4ACDAD2D74EAC2B55047EC0C0644911FD82987"
    "3DCFA7DB4B01647A9DDE8F5B36CE735F6C06BD1467BB4F56E5B0978AFB7E4776"
    "435CADC0EB18FD8BE6E669EA90E4E0624F47F82533E188DC27F924EBE13B0328"
    "D98419CC89659EBE5BAA52326CC9F3DA04BFF64D6BEE5FC637FBFEFBD1D5FF5A"
    "95197EF7E992D27619CCD992352C4A28AFE4B9ECADDBF5EB84A517AD5CB9E26E"
    "4342EC0A2AD4C7F67D04C95921EB3FC0EDD630C79A04B5318CEEFA31E0D489BA"
    "109C57680C43F969F3D9FDF182E42A70508972AA0986EC739FDA2D05D8C4562D"
    "09E827395404D4D619239F3BB35A44F0041B1F02871DE629F5CB48C0D4371A81"
    "0E8B5BFE4F30F91D747C259A8610B7DEA2925F73EA60576FCB6BF86FEB772DC7"
    "D9F474B242942334FE433948792085C4CA7E753434F1FD5D7A2CAE2B9A940F51"
    "F680B82F4A7A777CF6AF38715D8EBE9B40DEEE3D2D61B12C03CD4BAB022E89CB"
    "D774CE411F4D5A52A6705807E7DE135DD599098960B93897BB519604A82D7263"
    "140A019F454839241FAF338952E9AF0DF5A87466D58D88F95B8A487CEEF64950"
    "0A43BF591ED52A23622857402B8933BDA22E3F8E2FD284B98586FCB90255729B"
    "1746B5A109EDAB0FF9AF0FE742950EA4C30A05855BCBD81B016C37F3035997ED"
    "673025E458823368D2F53A79E6597B0FFA05BA616F6DD2E5BDE445BA62E98419"
    "B90D466641EBB782CF74605976C38E170D01426A443CB405F92A10B420622F88"
    "0985F4BF7B21630653CD2F235452FEB7EADA437D8B5902A8A61CF7BB0FCA0030"
    "344CF66E44D79F661D29EA3F9B2E21C6E67972AC245E3026BD135EBB4FD3C954"
    "5F7BFA27ADBC85046EDD9D1529D3278D84E01D439888BB8BF72CB921944A9534"
    "3E40F8D4FF7536B1F977F7040BAF8D070CB83A6001862620F8BC14C20F6F0934"
    "C3D180193B3DA00BF13DCB9D31CE992853621E0AD85E9E227A723F9E5E6BE716"
    "BFB19DCFAF6C6CC0ECE8630C2CD9C84169C1D634DBBED48450A84D10B8013598"
    "76537592C5BADAEE4723A599589A0195FD6DD75715BEEEEAB95983C17359E029"
    "19D25BB74CEBBDE559B0E00A7B1B3A5A307186E36529A15CAB4D4CF3674A0637"
    "DD3E7170765716A26EBF2B271A5F61F32E70FE812B0F7E1AAD4B3E38B7F55626"
    "6E6ED98DDFC0210B568C2E84DE7330B5F0CC51A094CBAE366C74C5D076BC7A5B"
    "ECC6CFE1D06B4853F4B055E72002F743153CECEBE614890E036D4E82A3653391"
    "37612F9D7FEA658F3D6266F43966E24852BFA8B11A2D1D1F75E650FAD658E7A0"
    "84182A73C9B32EC5DEF9AB6C6895672EC126EB8C73933C1B16E10078F2AC828D"
    "42B1B5BB1A3489AEA7671AB7A6E42901F1464DC3C59518D7FE4B46B884E53BCC"
    "EB24D3232DB88ACA3E1A2A2EC53B9A142290D8ACFB176DD64BB2ACEB8E026D7E"
    "E5F74600FF2F5C3493DFA29D3A612E0E5589BBD7C759ECA2695B0C1EA94EF67A"
    "010E903E56C3F89C6B242D2107E2790AE295FBE29F760A2C12933439C91336EC"
    "A7C337E5680F1557E9634B20A177F651F856CC56B33B31BDD9B8709D293F11CF"
    "B8915EAB0CAB48BEF4C44B2B2DA7BD9955DD06133AFAB5B91397B6E80B2C59D7"
    "042405DAF7C0371F10AC34B3980C578D9B68788463194313D93AE67C4F405166"
    "0E7C0CA165B7E8624B22A03EA871601A71A56B1DE3C9F509227BEBD48A2E302C"
    "64301878B50B391EF8CB682F2C841E04670B20C4E75450E2497D3BDA47BBB4C0";

inline std::vector<BlockCase> BlockCases() {
    const std::array<std::string_view, 4> badKey{"9e3779b9", "7f4a7c15", "xyz", "nope"};
    const std::string badPair = "'$zz' is not a valid integer value";
    const std::string tooLong = "Block is longer than 4096 hexadecimal digits";
    const std::string zeros = "0000000000000000";
    const FieldAtFault block{Field::BlockText};
    std::vector<BlockCase> cases{
        // Row 2 encrypts sixteen zero digits (2 words) to 31E1DD346F27E1EC.
        {zeros, Row2KeyTexts, "31E1DD346F27E1EC"},
        {CountingBlock(3), Row2KeyTexts, std::string(CountingCipher3)},
        {CountingBlock(4), Row2KeyTexts, std::string(CountingCipher4)},
        {CountingBlock(52), Row2KeyTexts, std::string(CountingCipher52)},
        {CountingBlock(53), Row2KeyTexts, std::string(CountingCipher53)},
        // The largest block that fits the work area.
        {CountingBlock(512), Row2KeyTexts, std::string(CountingCipher512)},
        // Whole words are encrypted, the bytes of the partial word pass unchanged.
        {"0000000000000000abcd", Row2KeyTexts, "31E1DD346F27E1ECABCD"},
        {"0000000000000000ab", Row2KeyTexts, "31E1DD346F27E1ECAB"},
        // An odd digit count: the unpaired last digit is dropped.
        {"00000000000000007", Row2KeyTexts, "31E1DD346F27E1EC"},
        {"00000000000000001", Row2KeyTexts, "31E1DD346F27E1EC"},
        {CountingBlock(53) + "f", Row2KeyTexts, std::string(CountingCipher53)},
        // At most one whole word (fewer than 16 digits, fewer than 8): nothing to encrypt.
        {"0123456789abcde", Row2KeyTexts, "0123456789ABCD"},
        {"deadbeef", Row2KeyTexts, "DEADBEEF"},
        {"1234567", Row2KeyTexts, "123456"},
        {"a", Row2KeyTexts, ""},
        {"", Row2KeyTexts, ""},
        // Blanks and line breaks around the block are not part of it.
        {" \t\r\n0000000000000000\r\n \x01", Row2KeyTexts, "31E1DD346F27E1EC"},
        {" \t\n0000000000000000\n\n  ", Row2KeyTexts, "31E1DD346F27E1EC"},
        {"\r\n", Row2KeyTexts, ""},
        {"\n  " + CountingBlock(512) + "  \n", Row2KeyTexts, std::string(CountingCipher512)},
        // The dropped last digit is a character, whatever its bytes.
        {"0000000000000000\u00E9", Row2KeyTexts, "31E1DD346F27E1EC"},
        {"0000000000000000ab\U0001F600", Row2KeyTexts, "31E1DD346F27E1ECAB"},
        {"\u20AC", Row2KeyTexts, ""},
        // A line break inside the block lands in a pair.
        {"00000000\r\n00000000", Row2KeyTexts, "", "'$\\x0D\\x0A' is not a valid integer value",
         block, true},
        {"00000000\n00000000", Row2KeyTexts, "", "'$\\x0A0' is not a valid integer value", block},
        {"000000000\n0000000", Row2KeyTexts, "", "'$0\\x0A' is not a valid integer value", block},
        // A non-hexadecimal character: pairs are of characters, a letter is named whole with
        // the digit it pairs with.
        {"0000000000000000\u20AC0", Row2KeyTexts, "", "'$\u20AC0' is not a valid integer value",
         block},
        {"00000000000000000\u00E9", Row2KeyTexts, "", "'$0\u00E9' is not a valid integer value",
         block},
        {CountingBlock(52) + "0g", Row2KeyTexts, "", "'$0g' is not a valid integer value", block},
        // The block is converted before the key is read; the first bad key word is named.
        {"00zz", badKey, "", badPair, block},
        {"00zz0000", {"9e3779b9", "bad", "f39cc060", "5cedc834"}, "", badPair, block},
        {zeros, badKey, "", "'$xyz' is not a valid integer value", KeyWordAtFault(3)},
        {zeros,
         {"9e3779b9 ", "", "", ""},
         "",
         "'$9e3779b9 ' is not a valid integer value",
         KeyWordAtFault(1)},
        {zeros,
         {"9e3779b9", "7f4a7c15 ", "f39cc060", "5cedc834"},
         "",
         "'$7f4a7c15 ' is not a valid integer value",
         KeyWordAtFault(2)},
        {zeros,
         {"", "7f4a7c15", "f39cc060", "5cedc834"},
         "",
         "'$' is not a valid integer value",
         KeyWordAtFault(1)},
        {zeros,
         {"9e3779b9", "-1", "f39cc060", "5cedc834"},
         "",
         "'$-1' is not a valid integer value",
         KeyWordAtFault(2)},
        {zeros,
         {"9e3779b9", "7f4a7c15", "f39cc060", "100000000"},
         "",
         "'$100000000' is not a valid integer value",
         KeyWordAtFault(4)},
        // More than 4096 digits is refused before any pair is looked at, and before the key.
        {std::string(MaxBlockDigits + 1, '0'), Row2KeyTexts, "", tooLong, block},
        {std::string(MaxBlockDigits, 'z') + "0", Row2KeyTexts, "", tooLong, block},
        {std::string(MaxBlockDigits + 1, '0'), badKey, "", tooLong, block},
        // The limit counts characters: 4096 of them fit, whatever their bytes.
        {std::string(MaxBlockDigits, '0') + "\u20AC", Row2KeyTexts, "", tooLong, block},
        {std::string(MaxBlockDigits - 1, '0') + "\u20AC", Row2KeyTexts, "",
         "'$0\u20AC' is not a valid integer value", block},
    };
    return cases;
}
