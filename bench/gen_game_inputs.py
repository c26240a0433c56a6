#!/usr/bin/python3
"""Inputs for function 44's bench rows: a glossary of TERMS two-word phrases
made of the words of the bench dictionary's ENG lines (its vocabulary is
small, so single words would be in nearly every entry; phrases are in some,
as a game's glossary terms are), and a
dictionary of one entry whose ENG is N equal tags and whose CHI is the same
plus one more.

    bench/gen_game_inputs.py ENG_LINES TERMS GLOSSARY_OUT TAGS N TAGS_OUT
"""

import random
import sys


def entry(number, eng, chi):
    return ("\r\nkqmrt_res_No.%08d\r\nkqmrt_res_ENG_Start\r\n%s\r\nkqmrt_res_ENG_End\r\n"
            "kqmrt_res_CHI_Start\r\n%s\r\nkqmrt_res_CHI_End\r\n"
            "kqmrt_res_Remark00_Start\r\n\r\nkqmrt_res_Remark00_End\r\n" % (number, eng, chi))


def write(path, entries):
    with open(path, "w", encoding="latin-1", newline="") as out:
        out.write("bench input\r\n")
        out.writelines(entries)
        out.write("\r\n\r\n\r\nkqmrt_res_All_End\r\n")


def main():
    eng_lines, terms, glossary_out, _, n, tags_out = sys.argv[1:7]
    random.seed(1)
    words = set()
    with open(eng_lines, encoding="latin-1") as lines:
        for line in lines:
            words.update(w for w in ("".join(c for c in word if c.isalnum()) for word in line.split()) if len(w) > 3)
            if len(words) > 20 * int(terms):
                break
    vocabulary = sorted(words)
    phrases = set()
    while len(phrases) < int(terms):
        phrases.add(random.choice(vocabulary) + " " + random.choice(vocabulary))
    picked = sorted(phrases)
    write(glossary_out, (entry(i, t, "T%d|U%d" % (i, i)) for i, t in enumerate(picked)))
    tags = "<b>" * int(n)
    write(tags_out, [entry(0, tags, tags + "<i>")])


main()
