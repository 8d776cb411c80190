// The web page's own style sheet and filter script, and the Content-Security-Policy that allows these
// two, by their SHA-256 hashes (taken by the compiler), and nothing else: no text of an index can run
// or restyle the page, even if it escaped its escaping.
#pragma once

#include <string>
#include <string_view>

#include "index/html5/Sha256.h"

namespace quorvel::html5 {

// Readable from 320 px phones to desktops, in dark mode and on paper; long names wrap, never widen.
// The letter bar and filter stay in reach on a desktop and scroll away on a phone, where they wrap.
inline constexpr std::string_view kPageStyle =
    "\n:root{color-scheme:light dark;--fg:#1b1b1b;--bg:#fff;--link:#0b57d0;--muted:#6b6b6b;--line:#d0d0d0}\n"
    "@media (prefers-color-scheme:dark){:root{--fg:#e6e6e6;--bg:#141414;--link:#8ab4f8;--muted:#9a9a9a;"
    "--line:#3a3a3a}}\n"
    "*{box-sizing:border-box}\n"
    "body{margin:0 auto;max-width:52rem;padding:0 1rem 3rem;color:var(--fg);background:var(--bg);"
    "font:1rem/1.5 system-ui,-apple-system,\"Segoe UI\",Roboto,sans-serif;overflow-wrap:anywhere}\n"
    "h1{font-size:1.5rem;line-height:1.25;margin:1.25rem 0 .5rem}\n"
    "h2{font-size:1.15rem;margin:1.25rem 0 .25rem;padding-bottom:.1rem;border-bottom:1px solid var(--line)}\n"
    "a{color:var(--link)}\n"
    ".bar{background:var(--bg);padding:.25rem 0;border-bottom:1px solid var(--line)}\n"
    "@media (min-width:40rem){.bar{position:sticky;top:0;z-index:1}h2,li[id]{scroll-margin-top:8rem}}\n"
    "#filter{display:block;width:100%;font:inherit;padding:.35rem .6rem;margin:.25rem 0;color:var(--fg);"
    "background:var(--bg);border:1px solid var(--muted);border-radius:.3rem}\n"
    "#filter[hidden]{display:none}\n"
    "nav ul{display:flex;flex-wrap:wrap;gap:.25rem;list-style:none;margin:0;padding:.25rem 0}\n"
    "nav a{display:inline-block;min-width:2rem;padding:.2rem .4rem;text-align:center}\n"
    ".index,.index ul{list-style:none;margin:0;padding:0}\n"
    ".index ul{padding-left:1.25rem}\n"
    // Past six levels lists stop indenting, so that no depth of nesting can push text off a phone.
    ".index ul ul ul ul ul ul ul{padding-left:0}\n"
    ".index li{margin:.2rem 0}\n"
    ".index>li{margin-top:.6rem}\n"
    ".index>li>.k,.index>li>a.k{font-weight:600}\n"
    ".topics li::before{content:\"\\2192\\00a0\";color:var(--muted)}\n"
    ".see{margin:.2rem 0 .2rem 1.25rem;font-style:italic}\n"
    ".dead{color:var(--muted)}\n"
    ":target{outline:2px solid var(--link);outline-offset:2px}\n"
    "@media print{.bar{display:none}body{max-width:none;padding:0;color:#000;background:#fff}"
    "a{color:inherit;text-decoration:none}li{break-inside:avoid}}\n";

// The filter: shows the keywords whose text holds every typed word, in any case and with or without
// accents, with their parents and sub-keywords. One pass down the page and one back up per keystroke;
// an attribute is touched only where it changes. The box stays hidden when scripts do not run.
inline constexpr std::string_view kFilterScript =
    "\n(function(){\n"
    "var box=document.getElementById('filter'),none=document.getElementById('none');\n"
    "if(!box||!none)return;\n"
    "var fold=function(s){return s.normalize('NFD').replace(/\\p{M}/gu,'').toLowerCase();};\n"
    "var ks=document.querySelectorAll('main .k'),n=ks.length,item=new Array(n),text=new Array(n),\n"
    "up=new Int32Array(n),sec=new Int32Array(n),at=new Map(),secs=document.querySelectorAll('main "
    "section');\n"
    "var secAt=new Map();for(var j=0;j<secs.length;j++)secAt.set(secs[j],j);\n"
    "for(var i=0;i<n;i++){var "
    "li=ks[i].parentElement,p=li.parentElement.parentElement;item[i]=li;at.set(li,i);\n"
    "text[i]=fold(ks[i].textContent);up[i]=at.has(p)?at.get(p):-1;sec[i]=up[i]<0?(secAt.has(p)?secAt.get(p):-"
    "1):sec[up[i]];}\n"
    "var a=new Uint8Array(n),s=new Uint8Array(n),seen=new Uint8Array(secs.length);\n"
    "function run(){var q=fold(box.value).split(/\\s+/).filter(Boolean),i,j,count=0;seen.fill(0);\n"
    "for(i=0;i<n;i++){var m=1;for(j=0;j<q.length;j++)if(text[i].indexOf(q[j])<0){m=0;break;}\n"
    "a[i]=m||(up[i]>=0&&a[up[i]])?1:0;s[i]=a[i];}\n"
    "for(i=n-1;i>=0;i--)if(s[i]){count++;if(up[i]>=0)s[up[i]]=1;else if(sec[i]>=0)seen[sec[i]]=1;}\n"
    "for(i=0;i<n;i++){var h=!s[i];if(item[i].hidden!==h)item[i].hidden=h;}\n"
    "for(j=0;j<secs.length;j++){var g=!seen[j];if(secs[j].hidden!==g)secs[j].hidden=g;}\n"
    "none.hidden=count>0||n===0;}\n"
    "box.addEventListener('input',run);box.hidden=false;if(box.value)run();\n"
    "})();\n";

inline constexpr auto kPageStyleHash = Base64(Sha256(kPageStyle));
inline constexpr auto kFilterScriptHash = Base64(Sha256(kFilterScript));

// The policy for the page's <meta http-equiv="Content-Security-Policy">.
inline std::string ContentSecurityPolicy() {
    return "default-src 'none'; script-src 'sha256-" + std::string(kFilterScriptHash.data(), 44) +
           "'; style-src 'sha256-" + std::string(kPageStyleHash.data(), 44) +
           "'; base-uri 'none'; form-action 'none'";
}

}  // namespace quorvel::html5
