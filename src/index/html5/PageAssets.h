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
    "h2{font-size:1.15rem;margin:1.25rem 0 0;padding-bottom:.1rem;border-bottom:1px solid var(--line)}\n"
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
    ".index li{display:block;margin:.2rem 0}\n"
    ".index>li{margin-top:.6rem}\n"
    ".index>li:last-child{margin-bottom:0}\n"
    // A group's lists are laid out only near the screen: tens of thousands of keywords cost what a
    // screenful does. One the filter emptied, or its group, keeps its rendering hidden, ready to show.
    ".index{content-visibility:auto;contain-intrinsic-size:auto 100rem}\n"
    ".index li[hidden]{display:none}\n"
    ".index[hidden],section[hidden]{display:block;content-visibility:hidden;contain-intrinsic-size:none;"
    "height:0}\n"
    ".index>li>.k,.index>li>a.k{font-weight:600}\n"
    ".topics li::before{content:\"\\2192\\00a0\";color:var(--muted)}\n"
    ".see{margin:.2rem 0 .2rem 1.25rem;font-style:italic}\n"
    ".dead{color:var(--muted)}\n"
    ":target{outline:2px solid var(--link);outline-offset:2px}\n"
    "@media print{.bar{display:none}body{max-width:none;padding:0;color:#000;background:#fff}"
    "a{color:inherit;text-decoration:none}li{break-inside:avoid}}\n";

// The filter: shows the keywords whose text holds every typed word, in any case and with or without
// accents, with their parents and sub-keywords. The folded texts are taken once, when the box gets the
// focus, in one piece; a keystroke is then one pass over arrays, and touches the page only where a
// keyword's state changes. A list (a few dozen keywords) or letter group with nothing to show is hidden
// whole and what it holds is left as it was until it shows again, so that hiding or showing the whole
// index is a few hundred changes, not tens of thousands. Of the lists that stay shown only those a
// reader can see at once are brought up to date in the keystroke (the ones the browser lays out, and a
// few screens from where the screen's top was and from the end, where it lands when the page gets
// shorter); the rest follow when the browser is idle (or 100 ms later, a few milliseconds' worth at a
// time) or as they come near the screen, with <main> aria-busy until then. The box stays hidden when
// scripts do not run.
inline constexpr std::string_view kFilterScript =
    "\n"
    "(function(){\n"
    "var box=document.getElementById('filter'),none=document.getElementById('none'),\n"
    "main=document.querySelector('main');\n"
    "if(!box||!none||!main)return;\n"
    "var fold=function(s){return s.normalize('NFD').replace(/\\p{M}/gu,'').toLowerCase();};\n"
    "var later=window.requestIdleCallback?function(f){return requestIdleCallback(f,{timeout:100});}:\n"
    "function(f){return setTimeout(f,50);};\n"
    "var near=new Set(),n=-1,item,text,up,list,lists,listAt,lo,hi,secs,secOf,s,on,lOn,lSeen,lCount,\n"
    "sOn,sSeen,dirty,last='',idle=0,want=150;\n"
    "document.addEventListener('contentvisibilityautostatechange',function(e){\n"
    "if(e.skipped){near.delete(e.target);return;}near.add(e.target);\n"
    "var j=n>=0?listAt.get(e.target):undefined;if(j!==undefined&&dirty[j])apply(j);},true);\n"
    "function build(){var ks=document.querySelectorAll('main .k'),at=new Map(),secAt=new Map(),\n"
    "names=new Array(ks.length),i,j;\n"
    "lists=document.querySelectorAll('main .index');secs=document.querySelectorAll('main section');\n"
    "n=ks.length;item=new Array(n);up=new Int32Array(n);list=new Int32Array(n);listAt=new Map();\n"
    "secOf=new Int32Array(lists.length);lo=new Int32Array(lists.length).fill(n);\n"
    "hi=new Int32Array(lists.length);\n"
    "for(j=0;j<secs.length;j++)secAt.set(secs[j],j);\n"
    "for(j=0;j<lists.length;j++){listAt.set(lists[j],j);var g=lists[j].parentElement;\n"
    "secOf[j]=secAt.has(g)?secAt.get(g):-1;}\n"
    "for(i=0;i<n;i++){var li=ks[i].parentElement,l=li.parentElement,p=l.parentElement;\n"
    "item[i]=li;at.set(li,i);names[i]=ks[i].textContent;up[i]=at.has(p)?at.get(p):-1;\n"
    "list[i]=up[i]>=0?list[up[i]]:listAt.has(l)?listAt.get(l):-1;\n"
    "if(list[i]>=0){lo[list[i]]=Math.min(lo[list[i]],i);hi[list[i]]=i+1;}}\n"
    "text=fold(names.join('\\n')).split('\\n');if(text.length!==n)text=names.map(fold);\n"
    "s=new Uint8Array(n);on=new Uint8Array(n).fill(1);dirty=new Uint8Array(lists.length);\n"
    "lSeen=new Uint8Array(lists.length);lOn=new Uint8Array(lists.length).fill(1);\n"
    "lCount=new Int32Array(lists.length);sSeen=new Uint8Array(secs.length);\n"
    "sOn=new Uint8Array(secs.length).fill(1);}\n"
    "function show(i){if(s[i]!==on[i]&&(up[i]<0||s[up[i]])){on[i]=s[i];item[i].hidden=!s[i];}}\n"
    "function apply(j){dirty[j]=0;for(var i=lo[j];i<hi[j];i++)show(i);}\n"
    "function flush(deadline){idle=0;\n"
    "var end=performance.now()+Math.max(deadline?deadline.timeRemaining():0,5);\n"
    "for(var j=0;j<lists.length;j++)if(dirty[j]){apply(j);\n"
    "if(performance.now()>end){idle=later(flush);return;}}\n"
    "main.removeAttribute('aria-busy');}\n"
    "function viewed(){var laid=[],a=0,b,j;\n"
    "for(j=0;j<lists.length;j++)if(secOf[j]<0||sOn[secOf[j]])laid.push(j);\n"
    "for(b=laid.length;a<b;){j=(a+b)>>1;\n"
    "if(lists[laid[j]].getBoundingClientRect().bottom>0)b=j;else a=j+1;}\n"
    "return a<laid.length?laid[a]:lists.length;}\n"
    "function run(){if(n<0)build();\n"
    "var q=fold(box.value).split(/\\s+/).filter(Boolean),key=q.join(' '),i,j,c,count=0,at;\n"
    "if(key===last)return;last=key;at=viewed();lSeen.fill(0);lCount.fill(0);sSeen.fill(0);\n"
    "for(i=0;i<n;i++){var m=1;for(j=0;j<q.length;j++)if(text[i].indexOf(q[j])<0){m=0;break;}\n"
    "s[i]=m||(up[i]>=0&&s[up[i]])?1:0;}\n"
    "for(i=n-1;i>=0;i--)if(s[i]){count++;if(up[i]>=0)s[up[i]]=1;\n"
    "if(list[i]>=0)lSeen[list[i]]=1,lCount[list[i]]++;}\n"
    "for(j=0;j<lists.length;j++){dirty[j]=lSeen[j];if(lSeen[j]&&secOf[j]>=0)sSeen[secOf[j]]=1;}\n"
    "for(j=0;j<lists.length;j++)if(dirty[j]&&near.has(lists[j]))apply(j);\n"
    "for(c=0,j=at;j<lists.length&&c<want;j++)if(lSeen[j])apply(j),c+=lCount[j];\n"
    "for(c=0,j=at-1;j>=0&&c<want;j--)if(lSeen[j])apply(j),c+=lCount[j];\n"
    "for(c=0,j=lists.length-1;j>=0&&c<want;j--)if(lSeen[j])apply(j),c+=lCount[j];\n"
    "for(j=0;j<lists.length;j++)if(lSeen[j]!==lOn[j]&&(secOf[j]<0||sSeen[secOf[j]])){\n"
    "lOn[j]=lSeen[j];lists[j].hidden=!lSeen[j];}\n"
    "for(j=0;j<secs.length;j++)if(sSeen[j]!==sOn[j]){sOn[j]=sSeen[j];secs[j].hidden=!sSeen[j];}\n"
    "none.hidden=count>0||n===0;\n"
    "if(dirty.indexOf(1)>=0){main.setAttribute('aria-busy','true');if(!idle)idle=later(flush);}}\n"
    "box.addEventListener('focus',function(){if(n<0)build();});\n"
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
