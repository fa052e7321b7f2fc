#!/usr/bin/env python3
"""Disassembles the depth kernels of one instruction-set level and fails on any instruction beyond it.

Usage: check-simd-instructions.py <level: sse2|ssse3|sse4.1|avx> [--pick <file name>] <object file>...
With --pick only the objects whose path ends with that name are read (the build hands over a target's whole
object list, separated by semicolons).

Every instruction that touches an xmm or ymm register must be in the level's allow-list; general-purpose
instructions from later extensions (popcnt, BMI, ...) are refused at every level. The AVX level also refuses
256-bit integer forms, which need AVX2.
"""
import re
import subprocess
import sys

SSE2 = set("""
movaps movups movss movlps movhps movlhps movhlps movapd movupd movsd movlpd movhpd movd movq movdqa movdqu
movntps movntpd movntdq movnti movmskps movmskpd pmovmskb maskmovdqu
addps addss subps subss mulps mulss divps divss sqrtps sqrtss rcpps rcpss rsqrtps rsqrtss maxps maxss minps
minss andps andnps orps xorps comiss ucomiss shufps unpcklps unpckhps cvtsi2ss cvtss2si cvttss2si
addpd addsd subpd subsd mulpd mulsd divpd divsd sqrtpd sqrtsd maxpd maxsd minpd minsd andpd andnpd orpd xorpd
comisd ucomisd shufpd unpcklpd unpckhpd cvtdq2ps cvtps2dq cvttps2dq cvtdq2pd cvtpd2dq cvttpd2dq cvtps2pd
cvtpd2ps cvtss2sd cvtsd2ss cvtsi2sd cvtsd2si cvttsd2si
paddb paddw paddd paddq paddsb paddsw paddusb paddusw psubb psubw psubd psubq psubsb psubsw psubusb psubusw
pmullw pmulhw pmulhuw pmuludq pmaddwd pavgb pavgw pmaxsw pmaxub pminsw pminub psadbw
pcmpeqb pcmpeqw pcmpeqd pcmpgtb pcmpgtw pcmpgtd pand pandn por pxor
psllw pslld psllq psrlw psrld psrlq psraw psrad pslldq psrldq
packsswb packssdw packuswb punpcklbw punpcklwd punpckldq punpcklqdq punpckhbw punpckhwd punpckhdq punpckhqdq
pshufd pshufhw pshuflw pextrw pinsrw
""".split())
# The compare predicates that the disassembler spells out.
for predicate in "eq lt le unord neq nlt nle ord".split():
    for suffix in ("ps", "ss", "pd", "sd"):
        SSE2.add("cmp" + predicate + suffix)
# SSE3 comes with every SSSE3 processor.
SSE3 = SSE2 | set("addsubps addsubpd haddps haddpd hsubps hsubpd movsldup movshdup movddup lddqu".split())
SSSE3 = SSE3 | set("""
pshufb pabsb pabsw pabsd palignr phaddw phaddd phaddsw phsubw phsubd phsubsw pmaddubsw pmulhrsw psignb psignw
psignd""".split())
SSE41 = SSSE3 | set("""
pblendvb blendvps blendvpd pblendw blendps blendpd pmovsxbw pmovsxbd pmovsxbq pmovsxwd pmovsxwq pmovsxdq
pmovzxbw pmovzxbd pmovzxbq pmovzxwd pmovzxwq pmovzxdq packusdw insertps extractps pextrb pextrd pextrq pinsrb
pinsrd pinsrq pmulld pmuldq pminsb pminsd pminuw pminud pmaxsb pmaxsd pmaxuw pmaxud ptest roundps roundpd
roundss roundsd dpps dppd pcmpeqq mpsadbw phminposuw movntdqa""".split())
# AVX: the VEX forms of everything above, and its own 256-bit moves between halves.
AVX = {"v" + name for name in SSE41} | set("""
vbroadcastss vbroadcastsd vbroadcastf128 vinsertf128 vextractf128 vperm2f128 vpermilps vpermilpd vzeroupper
vzeroall vmaskmovps vmaskmovpd vtestps vtestpd vblendvps vblendvpd vmovntps""".split())
for predicate in ("eq", "lt", "le", "unord", "neq", "nlt", "nle", "ord", "ge", "gt", "eq_oq", "lt_oq",
                  "le_oq", "ge_oq", "gt_oq", "unord_q", "neq_uq", "nge", "ngt", "eq_uq", "false", "neq_oq",
                  "true", "eq_os", "unord_s", "neq_us", "nlt_uq", "nle_uq", "ord_s", "eq_us", "nge_uq",
                  "ngt_uq", "false_os", "neq_os", "true_us"):
    for suffix in ("ps", "ss", "pd", "sd"):
        AVX.add("vcmp" + predicate + suffix)
# 256-bit forms of these are AVX itself; every other "vp" instruction on ymm registers is AVX2.
AVX_YMM_INTEGER = {"vptest", "vperm2f128", "vpermilps", "vpermilpd"}

ALLOWED = {"sse2": SSE2, "ssse3": SSSE3, "sse4.1": SSE41, "avx": AVX}
LATER_GENERAL = set("""
popcnt lzcnt tzcnt crc32 andn bextr blsi blsmsk blsr bzhi pdep pext rorx sarx shlx shrx movbe adcx adox
""".split())
PREFIXES = {"data16", "cs", "ds", "rep", "repz", "repnz", "lock", "bnd", "notrack"}


def instructions(path):
    listing = subprocess.run(["objdump", "-d", "--no-show-raw-insn", "-M", "intel", path], check=True,
                             capture_output=True, text=True).stdout
    for line in listing.splitlines():
        fields = line.split("\t")
        if len(fields) < 2 or not re.match(r"\s*[0-9a-f]+:$", fields[0]):
            continue
        words = fields[1].split()
        while words and words[0] in PREFIXES:
            words.pop(0)
        if words:
            yield words[0], " ".join(words[1:]), line.strip()


def main():
    level, arguments = sys.argv[1], sys.argv[2:]
    pick = None
    if arguments[:1] == ["--pick"]:
        pick, arguments = arguments[1], arguments[2:]
    objects = [path for argument in arguments for path in argument.split(";") if path]
    if pick:
        objects = [path for path in objects if path.endswith("/" + pick)]
    if not objects:
        print("no object file to check", file=sys.stderr)
        return 1
    allowed = ALLOWED[level]
    faults = []
    seen = 0
    for path in objects:
        for mnemonic, operands, line in instructions(path):
            seen += 1
            vector = "xmm" in operands or "ymm" in operands
            if mnemonic in LATER_GENERAL:
                faults.append(line)
            elif vector and mnemonic not in allowed:
                faults.append(line)
            elif (level == "avx" and "ymm" in operands and mnemonic.startswith("vp")
                  and mnemonic not in AVX_YMM_INTEGER):
                faults.append(line)
    for path in objects:
        symbols = subprocess.run(["nm", path], check=True, capture_output=True, text=True).stdout
        for line in symbols.splitlines():
            fields = line.split()
            # A weak definition could be kept by the linker for another level's callers.
            if len(fields) == 3 and fields[1] in ("W", "V", "u"):
                faults.append(f"weak symbol {fields[2]} in {path}")
    if seen == 0:
        print(f"no instructions found in {objects}", file=sys.stderr)
        return 1
    for line in faults:
        print(f"{level}: not allowed: {line}", file=sys.stderr)
    print(f"{level}: {seen} instructions, {len(faults)} beyond the level")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
