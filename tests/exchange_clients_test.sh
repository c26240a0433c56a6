#!/usr/bin/env bash
# The tools that translators use read the files of function 51 as we mean
# them, and what they write comes back through function 52:
#
#   exchange_clients_test.sh CLIENT PXDICT PXDICT_GEN
#
# CLIENT is one of gettext (msgfmt -c finds nothing, msgcat changes nothing,
# msgcat's wrapped form reads back whole), translate-toolkit (its readers and
# converters find every unit with our source and target), xmllint (the XML
# files are well-formed) and omegat (a project translated from a memory of
# ours changes exactly the entries it filled). Exits 77 (skipped) when the
# client is missing, but fails under CI=true, where scripts/setup.sh has
# installed it.
set -uo pipefail
client=$1 pxdict=$2 gen=$3

need() {
  if ! command -v "$1" >/dev/null 2>&1; then
    if [ "${CI:-}" = true ]; then
      echo "FAIL: $1 is missing under CI; scripts/setup.sh installs it"
      exit 1
    fi
    echo "skipped: $1 is not installed; scripts/setup.sh installs it"
    exit 77
  fi
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# entry NUMBER ENG CHI REMARK: one dictionary entry (UTF-8 here, GBK once
# the whole file goes through iconv).
entry() {
  printf '\r\nkqmrt_res_No.%08d\r\nkqmrt_res_ENG_Start\r\n%s\r\nkqmrt_res_ENG_End\r\n' "$1" "$2"
  printf 'kqmrt_res_CHI_Start\r\n%s\r\nkqmrt_res_CHI_End\r\nkqmrt_res_Remark00_Start\r\n%s\r\nkqmrt_res_Remark00_End\r\n' "$3" "$4"
}
dict_end() { printf '\r\n\r\n\r\nkqmrt_res_All_End\r\n'; }
# The entries of a written dictionary, without its header and its times.
entries_of() { sed -n '/kqmrt_res_No\./,$p' "$1"; }

"$gen" --bytes 300000 --seed 11 gen.txt >/dev/null || exit 1
# Texts that the formats must carry in forms of their own; ENG and CHI
# begin and end alike with line feeds, as msgfmt -c asks of a translation.
# (Translate Toolkit's xliff2po takes minutes over a text of 100,000 bytes,
# so it gets one of 5,000.)
long_bytes=100000
[ "$client" = translate-toolkit ] && long_bytes=5000
long=$(head -c $long_bytes /dev/zero | tr '\0' 'x')
{
  printf 'header\r\n'
  entry 0 $'two\r\nlines' $'两\r\n行' $'remark\r\nwith CR LF'
  entry 1 $'tab\there' $'制\t表' $'\t'
  entry 2 $'bell\a and \x01 \x1f' $'控制\a' $'\x02'
  entry 3 'literal \n and \\ and "quotes"' '字面 \n "引号"' '#. not a comment'
  entry 4 '<b>&amp;</b> '"'"'a'"'"' ]]>' '<>&"'"'" '</note>'
  entry 5 $'ends with a line feed\n' $'换行结尾\n' ''
  entry 6 'no translation' '' ''
  entry 7 "$long" "$long" "$long"
  entry 8 $'CR\ralone' $'回\r车' ''
  entry 9 "$(printf 'a sentence long enough to wrap %.0s' 1 2 3 4 5)" '长句' ''
  dict_end
} | iconv -f UTF-8 -t GBK >awkward.txt || exit 1

export_all() {
  for dict in gen awkward; do
    for format in po xlf tmx; do
      "$pxdict" run 51 --dict01 $dict.txt --output $dict.$format --yes >/dev/null || fail "51 $dict.$format"
    done
  done
}

# 52 with the reference must give back the dictionary's entries exactly.
expect_round_trip() {
  local file=$1 reference=$2
  if ! "$pxdict" run 52 --dict01 "$file" --dict02 "$reference" --output back.txt --yes >back.log 2>&1; then
    fail "52 $file: $(tail -3 back.log)"
    return
  fi
  cmp -s <(entries_of back.txt) <(entries_of "$reference") || fail "52 $file does not give back $reference"
}

case $client in
  gettext)
    need msgfmt
    need msgcat
    export_all
    for dict in gen awkward; do
      msgfmt -c -o /dev/null $dict.po >msgfmt.log 2>&1 || fail "msgfmt -c $dict.po: $(head -5 msgfmt.log)"
      [ -s msgfmt.log ] && fail "msgfmt -c $dict.po warns: $(head -5 msgfmt.log)"
      msgcat --no-wrap $dict.po >cat.po 2>msgcat.log || fail "msgcat $dict.po: $(head -5 msgcat.log)"
      [ -s msgcat.log ] && fail "msgcat $dict.po warns: $(head -5 msgcat.log)"
      cmp -s cat.po $dict.po || fail "msgcat --no-wrap changes $dict.po: $(diff cat.po $dict.po | head -8)"
      # gettext's own wrapped form of the same file reads back whole.
      msgcat $dict.po >wrapped.po || fail "msgcat $dict.po"
      cmp -s wrapped.po $dict.po && [ $dict = awkward ] && fail "msgcat did not wrap $dict.po: the test shows nothing"
      expect_round_trip wrapped.po $dict.txt
    done
    ;;
  translate-toolkit)
    need po2xliff
    need xliff2po
    python=/usr/bin/python3
    "$python" -c 'import translate.storage.factory' 2>/dev/null || need translate-toolkit-python-module
    export_all
    for dict in gen awkward; do
      po2xliff --progress=none $dict.po toolkit.xlf >/dev/null 2>&1 || fail "po2xliff $dict.po"
      xliff2po --progress=none $dict.xlf toolkit.po >/dev/null 2>&1 || fail "xliff2po $dict.xlf"
      # The units that each file holds, as the toolkit reads them, against
      # the dictionary's own entries.
      "$python" - $dict.txt $dict.po $dict.xlf $dict.tmx toolkit.xlf toolkit.po <<'PY' || fail "Translate Toolkit on $dict"
import re, sys
from translate.storage import factory

def entries(path):
    data = open(path, 'rb').read()
    out = []
    for m in re.finditer(rb'kqmrt_res_No\.(\d{8})\r\nkqmrt_res_ENG_Start\r\n(.*?)\r\nkqmrt_res_ENG_End\r\n'
                         rb'kqmrt_res_CHI_Start\r\n(.*?)\r\nkqmrt_res_CHI_End\r\n', data, re.S):
        out.append((m.group(1).decode(), m.group(2).decode('gbk'), m.group(3).decode('gbk')))
    return out

def pictured(text, keeps_cr):
    return ''.join(chr(0x2400 + ord(c)) if ord(c) < 0x20 and c not in '\t\n' and not (keeps_cr and c == '\r')
                   else c for c in text)

expected = entries(sys.argv[1])
bad = 0
for path in sys.argv[2:]:
    store = factory.getobject(path)
    units = [u for u in store.units if not u.isheader()]
    xml = path.endswith('.xlf') or path.endswith('.tmx')
    want = [e for e in expected if not (path.endswith('.tmx') and e[2] == '')]
    if len(units) != len(want):
        print(f'{path}: {len(units)} units, {len(want)} expected')
        bad += 1
        continue
    for unit, (number, eng, chi) in zip(units, want):
        # The converters number the units of their own.
        ident = unit.getid()
        if 'toolkit' not in path and number not in ident:
            print(f'{path}: unit {ident!r} where {number} was expected')
            bad += 1
            break
        # toolkit.po comes from our XLIFF, toolkit.xlf from our PO.
        keeps_cr = xml and 'toolkit' not in path or path == 'toolkit.po'
        if str(unit.source) != pictured(eng, keeps_cr) or str(unit.target or '') != pictured(chi, keeps_cr):
            print(f'{path}: unit {number}: {str(unit.source)[:60]!r} / {str(unit.target)[:60]!r}')
            bad += 1
            break
sys.exit(1 if bad else 0)
PY
    done
    ;;
  xmllint)
    need xmllint
    export_all
    for file in gen.xlf gen.tmx awkward.xlf awkward.tmx; do
      xmllint --noout $file 2>lint.log || fail "xmllint $file: $(head -5 lint.log)"
    done
    ;;
  omegat)
    need omegat
    need iconv
    # A project whose source is our PO of one dictionary and whose memory is
    # our TMX of another: OmegaT fills the units whose ENG the memory holds.
    {
      printf 'header\r\n'
      entry 0 'Open the door' '' 'r0'
      entry 1 'Close the door' '关门' ''
      entry 2 'Save game' '' ''
      entry 3 'Load game' '' 'note'
      entry 4 'Quit' '退出' ''
      dict_end
    } | iconv -f UTF-8 -t GBK >source.txt
    {
      printf 'header\r\n'
      entry 0 'Open the door' '开门' ''
      entry 1 'Load game' '读取游戏' ''
      entry 2 'Not in the source' '无关' ''
      dict_end
    } | iconv -f UTF-8 -t GBK >memory.txt
    {
      printf 'header\r\n'
      entry 0 'Open the door' '开门' 'r0'
      entry 1 'Close the door' '关门' ''
      entry 2 'Save game' '' ''
      entry 3 'Load game' '读取游戏' 'note'
      entry 4 'Quit' '退出' ''
      dict_end
    } | iconv -f UTF-8 -t GBK >expected.txt
    mkdir -p project/source project/target project/tm project/glossary project/dictionary project/omegat home
    "$pxdict" run 51 --dict01 source.txt --output project/source/source.po --yes >/dev/null || fail "51 source.po"
    "$pxdict" run 51 --dict01 memory.txt --output project/omegat/project_save.tmx --yes >/dev/null || fail "51 tmx"
    cat >project/omegat.project <<'XML'
<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<omegat>
  <project version="1.0">
    <source_dir>__DEFAULT__</source_dir>
    <source_dir_excludes/>
    <target_dir>__DEFAULT__</target_dir>
    <tm_dir>__DEFAULT__</tm_dir>
    <glossary_dir>__DEFAULT__</glossary_dir>
    <glossary_file>__DEFAULT__</glossary_file>
    <dictionary_dir>__DEFAULT__</dictionary_dir>
    <source_lang>en</source_lang>
    <target_lang>zh-CN</target_lang>
    <source_tok>org.omegat.tokenizer.LuceneEnglishTokenizer</source_tok>
    <target_tok>org.omegat.tokenizer.LuceneSmartChineseTokenizer</target_tok>
    <sentence_seg>false</sentence_seg>
    <support_default_translations>true</support_default_translations>
    <remove_tags>false</remove_tags>
  </project>
</omegat>
XML
    # A private home and configuration, and time enough for Java to start
    # on a busy machine.
    if ! HOME="$work/home" timeout 600 omegat "$work/project" --mode=console-translate \
      --config-dir="$work/home/config" >omegat.log 2>&1 </dev/null; then
      fail "omegat: $(tail -5 omegat.log)"
    elif [ ! -f project/target/source.po ]; then
      fail "omegat wrote no translated file: $(tail -5 omegat.log)"
    else
      if "$pxdict" run 52 --dict01 project/target/source.po --dict02 source.txt --output back.txt --yes >back.log 2>&1; then
        cmp -s <(entries_of back.txt) <(entries_of expected.txt) ||
          fail "OmegaT's file did not change exactly entries 0 and 3: $(diff <(entries_of back.txt | iconv -f GBK -t UTF-8) <(entries_of expected.txt | iconv -f GBK -t UTF-8) | head -10)"
        grep -q 'CHI有改动 2 个' back.log || fail "52's summary: $(tail -2 back.log)"
      else
        fail "52 on OmegaT's file: $(tail -3 back.log)"
      fi
    fi
    ;;
  *)
    echo "unknown client $client"
    exit 2
    ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$client: $failures failures"
  exit 1
fi
echo "$client: passed"
