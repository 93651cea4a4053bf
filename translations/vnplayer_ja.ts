<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>vnplayer</name>
    <message>
        <source>The length of the music &quot;%1&quot;</source>
        <translation>音楽「%1」の長さ</translation>
    </message>
    <message>
        <source>--zoom needs a value: 1, 2, 3 or 4</source>
        <translation>--zoom には 1、2、3、4 のどれかを指定してください</translation>
    </message>
    <message>
        <source>--zoom takes 1, 2, 3 or 4, not &apos;%1&apos;</source>
        <translation>--zoom に指定できるのは 1、2、3、4 です（&apos;%1&apos; は指定できません）</translation>
    </message>
    <message>
        <source>--soundfont needs a file</source>
        <translation>--soundfont にはファイルを指定してください</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;</source>
        <translation>&apos;%1&apos; は使えない引数です</translation>
    </message>
    <message>
        <source>Cannot make the folder for the records, %1: %2</source>
        <translation>記録用のフォルダー %1 を作れません: %2</translation>
    </message>
    <message>
        <source>the soundfont &apos;%1&apos; (%2) does not exist; looking for another</source>
        <translation>サウンドフォント &apos;%1&apos;（%2）がありません。ほかのサウンドフォントを探します</translation>
    </message>
    <message>
        <source>&apos;%1&apos; (%2) is not a soundfont; looking for another</source>
        <translation>&apos;%1&apos;（%2）はサウンドフォントではありません。ほかのサウンドフォントを探します</translation>
    </message>
    <message>
        <source>the soundfont in the configuration</source>
        <translation>設定ファイルのサウンドフォント</translation>
    </message>
    <message>
        <source>The scene &quot;%1&quot; cannot be replayed: the scenario has no line &quot;.%2&quot; where the scene begins.</source>
        <translation>シーン「%1」は回想できません。シナリオにシーンの始まりの行「.%2」がありません。</translation>
    </message>
    <message>
        <source>soundfont: none (the music is silent)</source>
        <translation>サウンドフォント: なし（音楽は鳴りません）</translation>
    </message>
    <message>
        <source>soundfont: %1</source>
        <translation>サウンドフォント: %1</translation>
    </message>
    <message>
        <source>the game folder cannot be written; its records are kept in %1</source>
        <translation>ゲームフォルダーに書き込めないため、記録は %1 に保存します</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>%1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot; (%2): %3</source>
        <translation>「%1」（%2）に書き込めません: %3</translation>
    </message>
    <message>
        <source>File not found: &quot;%1&quot; (looked for &quot;%2&quot; in %3)</source>
        <translation>ファイルが見つかりません:「%1」（%3 で「%2」を探しました）</translation>
    </message>
    <message>
        <source>File not found: &quot;%1&quot; (%2 is not a folder)</source>
        <translation>ファイルが見つかりません:「%1」（%2 はフォルダーではありません）</translation>
    </message>
    <message>
        <source>Cannot read the folder %1 to find &quot;%2&quot;: %3</source>
        <translation>「%2」を探すためにフォルダー %1 を読めません: %3</translation>
    </message>
    <message>
        <source>Cannot write &quot;%1&quot;: the name holds no plain file name</source>
        <translation>「%1」に書き込めません: 名前がファイル名になっていません</translation>
    </message>
    <message>
        <source>The number %1 is outside the range %2 to %3</source>
        <translation>数値 %1 は %2 から %3 の範囲の外です</translation>
    </message>
    <message>
        <source>Expected a whole number from %1 to %2, found %3</source>
        <translation>%1 から %2 の整数が必要ですが、%3 でした</translation>
    </message>
    <message>
        <source>%1: the number %2 is outside the range %3 to %4</source>
        <translation>%1: 数値 %2 は %3 から %4 の範囲の外です</translation>
    </message>
    <message>
        <source>%1: expected a whole number from %2 to %3, found %4</source>
        <translation>%1: %2 から %3 の整数が必要ですが、%4 でした</translation>
    </message>
    <message>
        <source>Cannot read &quot;%1&quot; (%2): %3</source>
        <translation>「%1」（%2）を読めません: %3</translation>
    </message>
    <message>
        <source>Input past end of file &quot;%1&quot;: value %2 was asked for, but the file holds no values</source>
        <translation>ファイル「%1」の終わりを越えて読もうとしました: %2 番目の値が必要ですが、ファイルに値がありません</translation>
    </message>
    <message>
        <source>Input past end of file &quot;%1&quot;: value %2 was asked for, but the file ends after value %3</source>
        <translation>ファイル「%1」の終わりを越えて読もうとしました: %2 番目の値が必要ですが、ファイルは %3 番目の値で終わっています</translation>
    </message>
    <message>
        <source>&quot;%1&quot;, value %2</source>
        <translation>「%1」の %2 番目の値</translation>
    </message>
    <message>
        <source>%1: expected #TRUE# or #FALSE#, found %2</source>
        <translation>%1: #TRUE# か #FALSE# が必要ですが、%2 でした</translation>
    </message>
    <message>
        <source>File not found: %1</source>
        <translation>ファイルが見つかりません: %1</translation>
    </message>
    <message>
        <source>Cannot read the file %1</source>
        <translation>ファイル %1 を読めません</translation>
    </message>
    <message>
        <source>The position %1 is outside the piece (0 to %2)</source>
        <translation>位置 %1 は曲の外です（0 から %2）</translation>
    </message>
    <message>
        <source>The MIDI synthesizer could not be started</source>
        <translation>MIDI シンセサイザーを起動できません</translation>
    </message>
    <message>
        <source>no MIDI soundfont was named; the music is silent</source>
        <translation>MIDI のサウンドフォントが指定されていません。音楽は鳴りません</translation>
    </message>
    <message>
        <source>no MIDI soundfont found (looked for %1); the music is silent</source>
        <translation>MIDI のサウンドフォントが見つかりません（%1 を探しました）。音楽は鳴りません</translation>
    </message>
    <message>
        <source>Not a MIDI file, or a damaged one: %1</source>
        <translation>MIDI ファイルではないか、壊れています: %1</translation>
    </message>
    <message>
        <source>no sound device (%1); playing silently</source>
        <translation>サウンドデバイスがありません（%1）。音を出さずに続けます</translation>
    </message>
    <message>
        <source>the built-in picture %1 is missing</source>
        <translation>組み込みの画像 %1 がありません</translation>
    </message>
    <message>
        <source>Cannot load the picture &quot;%1&quot; (%2): %3</source>
        <translation>画像「%1」（%2）を読み込めません: %3</translation>
    </message>
    <message>
        <source>The scenario loops without end: the jump to %1 comes back to its label before any page ends</source>
        <translation>シナリオが終わりなく繰り返しています: %1 へのジャンプが、ページが終わる前に同じラベルに戻ってきます</translation>
    </message>
    <message>
        <source>The completion flag of &quot;.f&quot;</source>
        <translation>「.f」の完了フラグ</translation>
    </message>
    <message>
        <source>The completion flag of &quot;.f %1&quot; must be 1 to 4</source>
        <translation>「.f %1」の完了フラグは 1 から 4 でなければなりません</translation>
    </message>
    <message>
        <source>The save point of &quot;.p&quot;</source>
        <translation>「.p」のセーブポイント</translation>
    </message>
    <message>
        <source>The scene marker of &quot;.h&quot;</source>
        <translation>「.h」のシーンマーカー</translation>
    </message>
    <message>
        <source>Scenelist.dat holds %1 scene titles; the list has room for %2</source>
        <translation>Scenelist.dat のシーン名は %1 個ですが、一覧には %2 個までしか入りません</translation>
    </message>
    <message>
        <source>Cannot open the scenario file &quot;%1&quot; (%2): %3</source>
        <translation>シナリオファイル「%1」（%2）を開けません: %3</translation>
    </message>
    <message>
        <source>Cannot read the scenario file &quot;%1&quot; (%2)</source>
        <translation>シナリオファイル「%1」（%2）を読めません</translation>
    </message>
    <message>
        <source>Unexpected failure: %1</source>
        <translation>予期しないエラー: %1</translation>
    </message>
    <message>
        <source>The picture number</source>
        <translation>画像番号</translation>
    </message>
    <message>
        <source>The picture number of &quot;.c&quot;</source>
        <translation>「.c」の画像番号</translation>
    </message>
    <message>
        <source>Usage: vnplayer [OPTION]... [GAME_FOLDER]
Plays the visual novel in GAME_FOLDER. Without it: the folder of this program if it
holds a game, else the game played last, else a folder chosen in a dialog.
The folder holds the scenario file &apos;datafile&apos; and the game&apos;s pictures, music and
records. The player writes its records (state.dat, save1.dat..save6.dat,
cgmode.dat, endlist.dat) back into it; when the folder cannot be written, into
$XDG_DATA_HOME/vnplayer/games/ instead.

  --zoom N          show the window at N times its size (1 to 4)
  --fullscreen      start full screen (F11 or Alt+Enter switches, Esc leaves)
  --integer-scale   full screen at the largest whole factor that fits
  --soundfont FILE  the General MIDI soundfont (.sf2 or .sf3) for the music
  --continue        continue the story on the page where it was last left
  --choose          choose the game folder in a dialog, even when the last one
                    played is at hand
  --help            show this help and exit
  --version         show the version, the libraries and the soundfont, and exit

Without --zoom and --fullscreen the window is shown as it was last left (the
&quot;表示&quot; menu); the first time, at its own size.

Environment: VNPLAYER_SOUNDFONT names the soundfont when --soundfont does not.

Exit status: 0 when the game ends normally (or the chooser is cancelled), 1 after
an error was reported, 2 for a bad command line or game folder.
</source>
        <translation>使い方: vnplayer [オプション]... [ゲームフォルダー]
ゲームフォルダーのビジュアルノベルを遊びます。省略したときは、このプログラムのフォルダーに
ゲームがあればそれを、なければ前回遊んだゲームを、それもなければダイアログで選んだフォルダーを使います。
フォルダーにはシナリオファイル &apos;datafile&apos; と、ゲームの画像・音楽・記録があります。
記録（state.dat、save1.dat～save6.dat、cgmode.dat、endlist.dat）はこのフォルダーに
書き戻します。フォルダーに書き込めないときは $XDG_DATA_HOME/vnplayer/games/ に保存します。

  --zoom N          ウィンドウを N 倍の大きさで表示する（1～4）
  --fullscreen      全画面で始める（F11 か Alt+Enter で切り替え、Esc で戻る）
  --integer-scale   全画面を、画面に収まる最大の整数倍で表示する
  --soundfont FILE  音楽に使う General MIDI のサウンドフォント（.sf2 か .sf3）
  --continue        お話を、前回終えたページから続ける
  --choose          前回のゲームがあっても、ゲームフォルダーをダイアログで選ぶ
  --help            この説明を表示して終わる
  --version         バージョン、ライブラリ、サウンドフォントを表示して終わる

--zoom も --fullscreen もないときは、前回の表示（「表示」メニュー）のまま開きます。
初めてのときは本来の大きさです。

環境変数: --soundfont がないとき、VNPLAYER_SOUNDFONT でサウンドフォントを指定できます。

終了ステータス: 正常に終わったとき（選択を取り消したときも）0、エラーを報告したとき 1、
コマンドラインかゲームフォルダーが正しくないとき 2。
</translation>
    </message>
    <message>
        <source>the game folder &apos;%1&apos; does not exist</source>
        <translation>ゲームフォルダー &apos;%1&apos; がありません</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a folder</source>
        <translation>&apos;%1&apos; はフォルダーではありません</translation>
    </message>
    <message>
        <source>the game folder &apos;%1&apos; cannot be read: %2</source>
        <translation>ゲームフォルダー &apos;%1&apos; を読めません: %2</translation>
    </message>
    <message>
        <source>Choose the game folder</source>
        <translation>ゲームフォルダーを選んでください</translation>
    </message>
    <message>
        <source>The folder %1 holds no scenario file &quot;datafile&quot;: it is not a game folder. Choose the folder the game lies in.</source>
        <translation>フォルダー %1 にはシナリオファイル「datafile」がないため、ゲームフォルダーではありません。ゲームのあるフォルダーを選んでください。</translation>
    </message>
    <message>
        <source>The pages read cannot be kept in %1: %2</source>
        <translation>読んだページの記録を %1 に残せません: %2</translation>
    </message>
    <message>
        <source>The text log %1 cannot be written: %2</source>
        <translation>テキストログ %1 に書き込めません: %2</translation>
    </message>
    <message>
        <source>Reading aloud needs a Japanese voice, and the speech service has none.</source>
        <translation>読み上げには日本語の音声が必要ですが、音声サービスにはありません。</translation>
    </message>
    <message>
        <source>Reading aloud needs a speech service (speech-dispatcher), and none could be started.</source>
        <translation>読み上げには音声サービス（speech-dispatcher）が必要ですが、起動できません。</translation>
    </message>
    <message>
        <source>Reading aloud needs a speech service (speech-dispatcher), and it does not answer.</source>
        <translation>読み上げには音声サービス（speech-dispatcher）が必要ですが、応答しません。</translation>
    </message>
    <message>
        <source>The pages read in %1: damaged lines skipped: %2; pages kept: %3</source>
        <translation>読んだページの記録 %1: 壊れていて読み飛ばした行 %2、残したページ %3</translation>
    </message>
    <message>
        <source>the scenario of this game has changed: its records are carried over from %1 to %2</source>
        <translation>このゲームのシナリオが変わったため、記録を %1 から %2 に引き継ぎます</translation>
    </message>
    <message>
        <source>this game&apos;s records are in two places: the newer ones, in %1, are used; the others, in %2, are left as they are</source>
        <translation>このゲームの記録が二か所にあります。新しい %1 の記録を使い、%2 の記録はそのまま残します</translation>
    </message>
    <message>
        <source>this game&apos;s records are in two places: the newer ones, in %1, are used; the older ones are kept in %2</source>
        <translation>このゲームの記録が二か所にあります。新しい %1 の記録を使い、古い記録は %2 に移して残します</translation>
    </message>
    <message>
        <source>The scenario &quot;%1&quot; has no line at byte %2</source>
        <translation>シナリオ「%1」には、%2 バイト目から始まる行がありません</translation>
    </message>
    <message>
        <source>The place to continue from, %1, is damaged and is ignored</source>
        <translation>続きの場所のファイル %1 は壊れているため、使いません</translation>
    </message>
    <message>
        <source>The story cannot continue where it stopped: the scenario (datafile) has changed since.</source>
        <translation>前回の続きからは始められません。その後、シナリオ（datafile）が変わりました。</translation>
    </message>
    <message>
        <source>There is no place to continue from: no story of this game has been played yet.</source>
        <translation>続きの場所がありません。このゲームのお話は、まだ遊ばれていません。</translation>
    </message>
    <message>
        <source>The story cannot continue where it stopped: the scenario (datafile) no longer reads as it did there.</source>
        <translation>前回の続きからは始められません。シナリオ（datafile）のその場所が、前と同じではありません。</translation>
    </message>
</context>
</TS>
