#!/usr/bin/python3
"""Measures function 44 against pofilter (Debian's translate-toolkit) on the
same pairs of texts. Not part of the test suite: a yardstick for how often
each flags a sound translation and how often it finds a spoiled one.

    bench/compare_pofilter.py BUILD_DIR [WORK_DIR]

Needs `apt-get install translate-toolkit` (pofilter, and its Python modules
under /usr/bin/python3).

The pairs below are game and UI texts with sound Chinese translations. Each
is written once as it is ("sound"), and once more for every way of spoiling
it that applies to it: a placeholder dropped or changed, a tag dropped or its
colour changed, a line break lost or added, a blank at an end lost or added,
an escape lost, a control code lost. The same pairs go to pxdict as a GBK
dictionary and to pofilter as a UTF-8 .po file; an entry counts as flagged
when the tool names it at all.
"""

import os
import re
import subprocess
import sys
import tempfile
from collections import Counter, defaultdict

# ENG, CHI. Line breaks inside texts are CR LF, as in a dictionary; \\ is a
# backslash that is part of the text (an escape the game reads).
PAIRS = [
    # Plain texts.
    ("New Game", "新游戏"),
    ("Continue", "继续游戏"),
    ("Load Game", "读取存档"),
    ("Options", "选项"),
    ("Quit to Desktop", "退出到桌面"),
    ("Are you sure you want to quit?", "确定要退出吗？"),
    ("Save complete.", "保存完成。"),
    ("Inventory is full.", "背包已满。"),
    ("Not enough mana!", "法力不足！"),
    ("Press any key to continue", "按任意键继续"),
    ("Volume", "音量"),
    ("Fullscreen", "全屏"),
    ("Resolution", "分辨率"),
    ("Apply", "应用"),
    ("Cancel", "取消"),
    ("Back", "返回"),
    ("Equip", "装备"),
    ("Sell", "出售"),
    ("Quest completed!", "任务完成！"),
    ("You have died.", "你死了。"),
    ("Loading...", "加载中……"),
    ("Connection lost. Returning to the main menu.", "连接已断开，正在返回主菜单。"),
    ("Subtitles", "字幕"),
    ("Difficulty: Hard", "难度：困难"),
    ("Skip Tutorial", "跳过教程"),
    ("The door is locked.", "门是锁着的。"),
    ("Welcome back, adventurer!", "欢迎回来，冒险者！"),
    ("50% off all potions!", "所有药水五折！"),
    ("Damage +15%", "伤害+15%"),
    ("100% complete", "完成度100%"),
    ("Critical chance increased by 5% for 10 seconds.", "10秒内暴击率提高5%。"),
    ("Use the arrow keys <- and -> to choose.", "用方向键 <- 和 -> 选择。"),
    ("It\\'s dangerous to go alone.", "独自前行很危险。"),
    # printf conversions.
    ("Gold: %d", "金币：%d"),
    ("%s has joined the party.", "%s加入了队伍。"),
    ("%s deals %d damage to %s.", "%s造成了%d点伤害（目标：%s）。"),
    ("Level %d", "等级 %d"),
    ("HP: %d/%d", "生命值：%d/%d"),
    ("Time left: %02d:%02d", "剩余时间：%02d:%02d"),
    ("Drop rate: %.1f%%", "掉落率：%.1f%%"),
    ("%-12s %6d", "%-12s %6d"),
    ("Received %d x %s", "获得%d个%s"),
    ("%1$s gave %2$d gold to %3$s.", "%1$s给了%3$s %2$d金币。"),
    ("Day %u", "第%u天"),
    ("Damage: %5.1f", "伤害：%5.1f"),
    ("Total play time: %lld seconds", "总游戏时间：%lld秒"),
    ("Slot %zu", "存档位%zu"),
    ("Achievement unlocked: %s", "成就解锁：%s"),
    ("%d enemies remaining", "剩余%d个敌人"),
    ("Sell %s for %d gold?", "出售%s（%d金币）？"),
    ("Version %d.%d.%d", "版本 %d.%d.%d"),
    ("Experience +%d (%d%%)", "经验值+%d（%d%%）"),
    ("%(player)s found %(item)s!", "%(player)s找到了%(item)s！"),
    ("Player %(name)s reached level %(level)d.", "玩家%(name)s达到了%(level)d级。"),
    ("Coordinates: %.2f, %.2f", "坐标：%.2f，%.2f"),
    ("Kill streak: %i", "连杀：%i"),
    ("Address: 0x%08X", "地址：0x%08X"),
    ("Press %c to jump", "按%c跳跃"),
    ("%2$s was defeated by %1$s", "%1$s击败了%2$s"),
    # Brace placeholders.
    ("{0} joined the game.", "{0}加入了游戏。"),
    ("{0} defeated {1}!", "{0}击败了{1}！"),
    ("Wave {0} of {1}", "第{0}波，共{1}波"),
    ("You need {0} more {1} to craft this.", "还需要{0}个{1}才能制作。"),
    ("Price: {0:N0} gold", "价格：{0:N0}金币"),
    ("Cooldown: {0:F1}s", "冷却：{0:F1}秒"),
    ("{playerName} has left the lobby.", "{playerName}离开了大厅。"),
    ("Reach level {level} to unlock {feature}.", "达到{level}级解锁{feature}。"),
    ("Next reward in {hours}h {minutes}m", "距离下次奖励还有{hours}小时{minutes}分钟"),
    ("Picked up {count}x {item}", "拾取了{count}个{item}"),
    ("Date: {0:yyyy-MM-dd}", "日期：{0:yyyy年M月d日}"),
    ("{} coins", "{}枚金币"),
    ("{} vs {}", "{}对{}"),
    ("Score: {score:,}", "分数：{score:,}"),
    ("Loading {0}%", "加载中 {0}%"),
    ("{0} has been promoted to {1}.", "{0}已晋升为{1}。"),
    ("Your team won by {0} points!", "你的队伍领先{0}分获胜！"),
    ("{1} was stolen by {0}!", "{0}偷走了{1}！"),
    # Markup tags.
    ("<b>Warning:</b> Low health!", "<b>警告：</b>生命值过低！"),
    ("<color=#ff0000>Critical hit!</color>", "<color=#ff0000>暴击！</color>"),
    ("<color=yellow>Legendary</color> item found", "发现<color=yellow>传说</color>物品"),
    ("<i>Press E to interact</i>", "<i>按E键互动</i>"),
    ("Line one<br>Line two", "第一行<br>第二行"),
    ("Line one<br/>Line two", "第一行<br/>第二行"),
    ("<size=24>VICTORY</size>", "<size=24>胜利</size>"),
    ("<size=120%>Chapter 1</size>", "<size=120%>第一章</size>"),
    ('<sprite name="coin"> x {0}', '<sprite name="coin"> x {0}'),
    ('<link="shop">Open shop</link>', '<link="shop">打开商店</link>'),
    ("<align=center>Game Over</align>", "<align=center>游戏结束</align>"),
    ('<font color="#00ff00">Online</font>', '<font color="#00ff00">在线</font>'),
    ("[b]Boss[/b] has appeared!", "[b]首领[/b]出现了！"),
    ("[color=red]Danger zone[/color]", "[color=red]危险区域[/color]"),
    ("[i]A faint voice echoes...[/i]", "[i]一个微弱的声音在回荡……[/i]"),
    ("[url=https://example.com/help]Help[/url]", "[url=https://example.com/help]帮助[/url]"),
    ("[center][b]Credits[/b][/center]", "[center][b]制作人员[/b][/center]"),
    ("<b>{0}</b> wants to trade.", "<b>{0}</b>想要交易。"),
    ("Deal <color=#ff8800>%d</color> fire damage.", "造成<color=#ff8800>%d</color>点火焰伤害。"),
    ("<u>Terms of Service</u>", "<u>服务条款</u>"),
    ("[img]icon_gold[/img] %d", "[img]icon_gold[/img] %d"),
    ("<#ffcc00>Gold</color>", "<#ffcc00>金币</color>"),
    ("Press <key>Space</key> to jump", "按<key>空格</key>跳跃"),
    ("<mark=#ffff0080>Highlighted</mark> text", "<mark=#ffff0080>高亮</mark>文本"),
    ("<s>Old price</s> New price", "<s>原价</s>新价格"),
    # Line breaks.
    ("Game saved.\r\nDo not turn off the power.", "游戏已保存。\r\n请勿关闭电源。"),
    ("Chapter 1\r\nThe Beginning", "第一章\r\n起点"),
    ("Controls:\r\nWASD - Move\r\nSpace - Jump", "操作：\r\nWASD - 移动\r\n空格 - 跳跃"),
    ("Objective updated\r\n", "目标已更新\r\n"),
    ("Welcome to the village!\r\nTalk to the elder.\r\n", "欢迎来到村庄！\r\n去和村长谈谈。\r\n"),
    ("Error\r\nCould not connect to server.", "错误\r\n无法连接到服务器。"),
    ("HP\r\nMP", "生命\r\n法力"),
    ("Day 1\r\n\r\nThe journey begins.", "第1天\r\n\r\n旅程开始了。"),
    ("Continue?\r\nYes / No", "继续吗？\r\n是 / 否"),
    ("Rank: %s\r\nScore: %d", "等级：%s\r\n分数：%d"),
    ("Victory!\r\nRewards:\r\n{0} gold\r\n{1} EXP", "胜利！\r\n奖励：\r\n{0}金币\r\n{1}经验值"),
    ("Thanks for playing!\r\n", "感谢游玩！\r\n"),
    # Blanks at the ends.
    (" x%d", " x%d"),
    ("  Back", "  返回"),
    ("Level ", "等级 "),
    (" (Equipped)", " （已装备）"),
    ("\tIndented text", "\t缩进文本"),
    ("Score:\t", "分数：\t"),
    ("Gold ", "金币　"),
    ("Name: ", "名称： "),
    # Escapes written in the text.
    ("Line one\\nLine two", "第一行\\n第二行"),
    ('Press \\"Start\\" to begin', '按\\"开始\\"键开始游戏'),
    ("Name:\\t%s", "名称：\\t%s"),
    ("Path: C:\\\\Games\\\\Save", "路径：C:\\\\Games\\\\Save"),
    ("\\x01Shop\\x02", "\\x01商店\\x02"),
    ("Quest log\\n\\nNo active quests.", "任务日志\\n\\n没有进行中的任务。"),
    ('He said: \\"Run!\\"', '他说：\\"快跑！\\"'),
    ("\\x1B[1mBold\\x1B[0m", "\\x1B[1m粗体\\x1B[0m"),
    # Control codes.
    ("\x01Shop\x02", "\x01商店\x02"),
    ("\x1b[31mWarning\x1b[0m", "\x1b[31m警告\x1b[0m"),
    ("\x0304Red text\x03", "\x0304红色文字\x03"),
    ("Talk to \x0fMerlin\x0f", "和\x0f梅林\x0f交谈"),
    ("\x07Alert!", "\x07警报！"),
    ("Item: \x1eSword\x1f", "物品：\x1e剑\x1f"),
]

# Translations that a reviewer may well accept, though they change what a
# strict check compares: a key name translated inside its brackets, a label
# written with Chinese brackets, a blank dropped after a full-width colon, an
# escaped apostrophe dropped with its word, %% written as a full-width ％.
# Reported on their own, not spoiled.
DEBATABLE = [
    ("Press [Space] to jump", "按[空格键]跳跃"),
    ("Press <Enter> to confirm", "按<回车键>确认"),
    ("[Quest] Find the lost sword", "【任务】寻找丢失的剑"),
    ("Name: ", "名称："),
    ("Don\\'t give up!", "不要放弃！"),
    ("Accuracy: %d%%", "命中率：%d％"),
]

PRINTF = re.compile(r"%(?:\d+\$|\([A-Za-z_]\w*\))?[-+#0]*(?:\*|\d+)?(?:\.(?:\*|\d+))?(?:hh|h|ll|l|L|q|j|z|t)?[diouxXeEfFgGcsp]")
BRACE = re.compile(r"\{[A-Za-z0-9_.]*(?::[^{}\r\n]*)?\}")
CLOSE_TAG = re.compile(r"</\w+>|\[/\w+\]")
ATTRIBUTE = re.compile(r"(=)(#?[0-9a-zA-Z]+)([>\]])")
ESCAPE = re.compile(r'\\(?:x[0-9A-Fa-f]{2}|[ntr"\'\\])')
CONTROL = re.compile(r"[\x01-\x08\x0b\x0c\x0e-\x1f]")
BLANKS = " \t\u3000"


def printf_tokens(text):
    return [m for m in PRINTF.finditer(text) if not text[: m.start()].endswith("%")]


def spoils(eng, chi):
    """The spoiled CHI texts of a pair, each with the kind of spoiling."""
    out = []
    tokens = printf_tokens(chi)
    if tokens:
        last = tokens[-1]
        out.append(("printf: dropped", chi[: last.start()] + chi[last.end():]))
        first = tokens[0]
        kind = first.group()[-1]
        changed = first.group()[:-1] + ("s" if kind != "s" else "d")
        out.append(("printf: changed kind", chi[: first.start()] + changed + chi[first.end():]))
        plain = [t for t in tokens if "$" not in t.group() and "(" not in t.group()]
        if len(plain) >= 2 and plain[0].group() != plain[1].group():
            a, b = plain[0], plain[1]
            swapped = chi[: a.start()] + b.group() + chi[a.end(): b.start()] + a.group() + chi[b.end():]
            out.append(("printf: order of unnumbered", swapped))
    braces = list(BRACE.finditer(chi))
    if braces:
        last = braces[-1]
        out.append(("braces: dropped", chi[: last.start()] + chi[last.end():]))
        named = [m for m in braces if re.match(r"\{[A-Za-z_]", m.group())]
        if named:
            m = named[0]
            out.append(("braces: name translated", chi[: m.start()] + "{名称}" + chi[m.end():]))
    closes = list(CLOSE_TAG.finditer(chi))
    if closes:
        last = closes[-1]
        out.append(("tags: closing dropped", chi[: last.start()] + chi[last.end():]))
    attr = ATTRIBUTE.search(chi)
    if attr:
        value = "#00ff00" if attr.group(2).startswith("#") else "绿色"
        out.append(("tags: attribute changed", chi[: attr.start(2)] + value + chi[attr.end(2):]))
    if "\r\n" in chi.rstrip("\r\n"):
        i = chi.index("\r\n")
        out.append(("line breaks: one lost", chi[:i] + chi[i + 2:]))
    if chi.endswith("\r\n"):
        out.append(("line breaks: end lost", chi[:-2]))
    elif "\r\n" in chi or len(out) == 0:
        out.append(("line breaks: end added", chi + "\r\n"))
    if chi[:1] in BLANKS and chi[:1]:
        out.append(("blanks: leading lost", chi.lstrip(BLANKS)))
    if chi[-1:] in BLANKS and chi[-1:]:
        out.append(("blanks: trailing lost", chi.rstrip(BLANKS)))
    if not chi[-1:] in BLANKS and not chi.endswith("\r\n") and len(chi) % 3 == 0:
        out.append(("blanks: trailing added", chi + " "))
    escape = ESCAPE.search(chi)
    if escape:
        out.append(("escapes: dropped", chi[: escape.start()] + chi[escape.end():]))
    if '\\"' in chi:
        out.append(("escapes: quote made Chinese", chi.replace('\\"', "“", 1).replace('\\"', "”", 1)))
    # What a Chinese input method does to a code typed in full-width mode,
    # and a blank put between '%' and its letter.
    if tokens:
        first = tokens[0]
        out.append(("printf: full-width ％", chi[: first.start()] + "％" + chi[first.start() + 1:]))
        out.append(("printf: blank inserted", chi[: first.start() + 1] + " " + chi[first.start() + 1:]))
    if braces:
        m = braces[0]
        out.append(("braces: full-width ｛｝", chi[: m.start()] + "｛" + m.group()[1:-1] + "｝" + chi[m.end():]))
    angle = re.search(r"<(/?\w[^<>]*)>", chi)
    if angle:
        out.append(("tags: full-width ＜＞", chi[: angle.start()] + "＜" + angle.group(1) + "＞" + chi[angle.end():]))
    control = CONTROL.search(chi)
    if control:
        out.append(("controls: dropped", chi[: control.start()] + chi[control.end():]))
    return out


def build_cases():
    cases = []  # (id, kind, eng, chi); kind "sound" for the pairs as they are
    for eng, chi in PAIRS:
        cases.append(("sound", eng, chi))
        for kind, spoiled in spoils(eng, chi):
            if spoiled != chi:
                cases.append((kind, eng, spoiled))
    cases += [("debatable", eng, chi) for eng, chi in DEBATABLE]
    return cases


def write_dictionary(cases, path):
    out = ["compare with pofilter\r\n"]
    for number, (_, eng, chi) in enumerate(cases):
        out.append(
            f"\r\nkqmrt_res_No.{number:08d}\r\nkqmrt_res_ENG_Start\r\n{eng}\r\nkqmrt_res_ENG_End\r\n"
            f"kqmrt_res_CHI_Start\r\n{chi}\r\nkqmrt_res_CHI_End\r\n"
            f"kqmrt_res_Remark00_Start\r\ncase{number}\r\nkqmrt_res_Remark00_End\r\n"
        )
    out.append("\r\n\r\n\r\nkqmrt_res_All_End\r\n")
    with open(path, "wb") as f:
        f.write("".join(out).encode("gbk"))


def flagged_by_pxdict(pxdict, dictionary, output):
    subprocess.run([pxdict, "run", "44", "--dict01", dictionary, "--output", output, "--yes"], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    text = open(output, "rb").read().decode("gbk")
    return {int(n) for n in re.findall(r"原编号：(\d{8})", text)}


def write_po(cases, path):
    from translate.storage import po

    store = po.pofile()
    for number, (_, eng, chi) in enumerate(cases):
        # A .po file breaks lines with LF alone.
        unit = store.addsourceunit(eng.replace("\r\n", "\n"))
        unit.target = chi.replace("\r\n", "\n")
        unit.setcontext(f"case{number}")
    with open(path, "wb") as f:
        f.write(bytes(store))


POFILTER_TESTS = ["printf", "pythonbraceformat", "variables", "xmltags", "newlines", "startwhitespace",
                  "endwhitespace", "escapes", "tabs"]


def flagged_by_pofilter(po_path, output):
    from translate.storage import po

    args = ["pofilter", "--progress=none"] + [f"--test={t}" for t in POFILTER_TESTS] + [po_path, output]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    store = po.pofile(open(output, "rb").read())
    return {int(u.getcontext()[4:]) for u in store.units if not u.isheader()}


def spoiled_count(totals):
    return sum(n for kind, n in totals.items() if kind not in ("sound", "debatable"))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    build = sys.argv[1]
    pxdict = os.path.join(build, "cli", "pxdict")
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="pxdict-pofilter.")
    os.makedirs(work, exist_ok=True)
    cases = build_cases()
    dictionary = os.path.join(work, "pairs.txt")
    write_dictionary(cases, dictionary)
    write_po(cases, os.path.join(work, "pairs.po"))
    ours = flagged_by_pxdict(pxdict, dictionary, os.path.join(work, "flagged.txt"))
    theirs = flagged_by_pofilter(os.path.join(work, "pairs.po"), os.path.join(work, "flagged.po"))

    totals = Counter(kind for kind, _, _ in cases)
    hits = defaultdict(lambda: [0, 0])
    for number, (kind, _, _) in enumerate(cases):
        hits[kind][0] += number in ours
        hits[kind][1] += number in theirs
    print(f"{len(PAIRS)} sound pairs, {spoiled_count(totals)} spoiled, {len(DEBATABLE)} debatable; work files in {work}")
    print(f"{'kind':34} {'entries':>7} {'pxdict 44':>10} {'pofilter':>10}")
    for kind in sorted(totals, key=lambda k: (k != "sound", k != "debatable", k)):
        ours_n, theirs_n = hits[kind]
        print(f"{kind:34} {totals[kind]:7} {ours_n:10} {theirs_n:10}")
    sound = totals["sound"]
    spoiled = len(cases) - sound - totals["debatable"]
    ours_spoiled = sum(v[0] for k, v in hits.items() if k not in ("sound", "debatable"))
    theirs_spoiled = sum(v[1] for k, v in hits.items() if k not in ("sound", "debatable"))
    print(f"false flags on sound pairs: pxdict 44 {hits['sound'][0]}/{sound} "
          f"({100 * hits['sound'][0] / sound:.1f}%), pofilter {hits['sound'][1]}/{sound} "
          f"({100 * hits['sound'][1] / sound:.1f}%)")
    print(f"spoiled entries found:      pxdict 44 {ours_spoiled}/{spoiled} "
          f"({100 * ours_spoiled / spoiled:.1f}%), pofilter {theirs_spoiled}/{spoiled} "
          f"({100 * theirs_spoiled / spoiled:.1f}%)")
    for number, (kind, eng, chi) in enumerate(cases):
        if kind in ("sound", "debatable") and (number in ours or number in theirs):
            who = ("pxdict 44 " if number in ours else "") + ("pofilter" if number in theirs else "")
            print(f"  {kind} pair flagged by {who}: {eng!r} -> {chi!r}")
        if kind not in ("sound", "debatable") and number not in ours:
            print(f"  missed by pxdict 44 ({kind}): {eng!r} -> {chi!r}")


if __name__ == "__main__":
    main()
