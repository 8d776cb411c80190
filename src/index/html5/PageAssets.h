// The keyword page's own style sheet and filter script, which go into the page frame (PageFrame.h) after
// its own: the frame's policy allows exactly these by their SHA-256 hashes, so no text of an index can
// run or restyle the page, even if it escaped its escaping.
#pragma once

#include <string_view>

namespace quorvel::html5 {

// Readable from 320 px phones to desktops, in dark mode and on paper (the frame's colours, measure and
// heading, and a line colour of its own); long names wrap, never widen. The letter bar and filter stay in
// reach on a desktop and scroll away on a phone, where they wrap.
inline constexpr std::string_view kPageStyle =
    "\n:root{--line:#d0d0d0}\n"
    "@media (prefers-color-scheme:dark){:root{--line:#3a3a3a}}\n"
    "h2{font-size:1.15rem;margin:1.25rem 0 0;padding-bottom:.1rem;border-bottom:1px solid var(--line)}\n"
    ".bar{background:var(--bg);padding:.25rem 0;border-bottom:1px solid var(--line)}\n"
    "@media (min-width:40rem){.bar{position:sticky;top:0;z-index:1}h2,li[id]{scroll-margin-top:8rem}}\n"
    "#filter{display:block;width:100%;font:inherit;padding:.35rem .6rem;margin:.25rem 0;color:var(--fg);"
    "background:var(--bg);border:1px solid var(--muted);border-radius:.3rem}\n"
    "#status{margin:0;font-size:.9rem;color:var(--muted)}\n"
    "::highlight(filter){background-color:#ffe27a;color:#1b1b1b}\n"
    "@media (prefers-color-scheme:dark){::highlight(filter){background-color:#6e5500;color:#fff}}\n"
    ".bar nav ul{display:flex;flex-wrap:wrap;gap:.25rem;list-style:none;margin:0;padding:.25rem 0}\n"
    ".bar nav a{display:inline-block;min-width:2rem;padding:.2rem .4rem;text-align:center}\n"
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

// The script: makes letters and in-page links land, and runs the filter.
//
// Landing: lists out of sight are laid out only when they come near the screen, sized until then by a
// guess; a jump to a letter or an id (a click, the address's #id, going back) lands where the guess put
// it, and the lists that then come into sight take their true size and push it away. So after the
// browser's jump the target is brought back just under the sticky bar (as high as it is, which changes
// as it wraps or the filter hides letters), frame after frame, until the layout has been still for a
// few frames, or the reader scrolls.
//
// The filter shows the keywords that hold every typed word, with their parents and sub-keywords: in
// their own text and their parents' ("zip built-in" finds the sub-keyword built-in of zip), and the
// rest in one of their topics' titles as the page shows them (so that words met in two different
// topics do not make a match). Texts and words are folded alike: compatibility forms (full-width letters,
// ligatures) to their plain letters, accents and other marks dropped, case folded (ß as ss), katakana as
// hiragana. The folded texts are taken once, when the box gets the focus, in one piece; a keystroke is then
// one pass over arrays, and touches the page only where a keyword's state changes. A list (a few dozen
// keywords) or letter group with nothing to show is hidden whole and what it holds is left as it was until it
// shows again, so that hiding or showing the whole index is a few hundred changes, not tens of
// thousands. Of the lists that stay shown only those a reader can see at once are brought up to date in
// the keystroke (the ones the browser lays out, and a few screens from where the screen's top was and
// from the end, where it lands when the page gets shorter); the rest follow when the browser is idle
// (or 100 ms later, a few milliseconds' worth at a time) or as they come near the screen, with <main>
// aria-busy until then. The typed words are highlighted (as a CSS highlight, which changes no text) in
// the lists the browser lays out. The status line says how many keywords match, in the page's words
// and plural forms, to the eye and to screen readers; letters whose groups hold no match leave the
// bar; "/" goes to the box; the words are kept in the address (?q=), which the page filters by when
// it opens. The search landmark stays hidden when scripts do not run.
inline constexpr std::string_view kFilterScript =
    "\n"
    "(function(){\n"
    "var d=document,root=d.documentElement,main=d.querySelector('main'),bar=d.querySelector('.bar'),\n"
    "box=d.getElementById('filter'),status=d.getElementById('status');\n"
    "if(!main)return;\n"
    "var landTo=null,landing=0,quiet=0;\n"
    "function target(hash){try{return d.getElementById(decodeURIComponent(hash.slice(1)));}catch(e){return "
    "null;}}\n"
    "function under(){return bar&&getComputedStyle(bar).position==='sticky'?bar.offsetHeight+8:0;}\n"
    "function settle(me,frames){if(me!==landing||!landTo)return;\n"
    "var el=landTo,want=under(),top=el.getBoundingClientRect().top;\n"
    "if(Math.abs(top-want)>1){scrollBy(0,top-want);if(Math.abs(el.getBoundingClientRect().top-top)>1)quiet=0;"
    "}\n"
    "if(++quiet<8&&frames<300)requestAnimationFrame(function(){settle(me,frames+1);});else landTo=null;}\n"
    "function land(el){if(!el)return;landTo=el;quiet=0;var me=++landing;\n"
    "requestAnimationFrame(function(){settle(me,0);});}\n"
    "['wheel','touchstart','keydown','mousedown'].forEach(function(type){\n"
    "addEventListener(type,function(){landTo=null;},{capture:true,passive:true});});\n"
    "d.addEventListener('click',function(e){var a=e.target.closest?e.target.closest('a[href^=\"#\"]'):null;\n"
    "if(a&&!e.defaultPrevented&&!e.button&&!e.ctrlKey&&!e.metaKey&&!e.shiftKey&&!e.altKey)\n"
    "land(target(a.getAttribute('href')));});\n"
    "addEventListener('hashchange',function(){land(target(location.hash));});\n"
    "if(location.hash){land(target(location.hash));\n"
    "addEventListener('load',function(){land(target(location.hash));});}\n"
    "var near=new Set(),n=-1,listAt;\n"
    "d.addEventListener('contentvisibilityautostatechange',function(e){if(landTo)quiet=0;\n"
    "if(e.skipped){near.delete(e.target);return;}near.add(e.target);\n"
    "var j=n>=0?listAt.get(e.target):undefined;if(j!==undefined){if(dirty[j])apply(j);mark(j);}},true);\n"
    "if(!box||!status)return;\n"
    "var fold=function(s){return s.normalize('NFKD').replace(/[\\p{Mn}\\p{Me}]/gu,'').toLowerCase()\n"
    ".replace(/\\u00df/g,'ss').replace(/\\u03c2/g,'\\u03c3').replace(/[\\u30a1-\\u30f6\\u30fd\\u30fe]/g,\n"
    "function(c){return String.fromCharCode(c.charCodeAt(0)-96);});};\n"
    "var later=window.requestIdleCallback?function(f){return requestIdleCallback(f,{timeout:100});}:\n"
    "function(f){return setTimeout(f,50);};\n"
    "var item,kel,text,titles,up,list,lists,lo,hi,secs,secOf,s,on,path,lOn,lSeen,lCount,sOn,sSeen,dirty,\n"
    "topics,tFrom,tTo,letters,secLetter,lSeenL,marked,q=[],gen=0,last=null,idle=0,want=150,urlTimer=0,\n"
    "marks=window.CSS&&CSS.highlights&&window.Highlight?new Highlight():null,folded=new Map(),\n"
    "chars=new Map(),plural=null,number=null;\n"
    "if(marks)CSS.highlights.set('filter',marks);\n"
    "try{plural=new Intl.PluralRules(root.lang||undefined);number=new "
    "Intl.NumberFormat(root.lang||undefined);}\n"
    "catch(e){plural=null;number=null;}\n"
    "function build(){var ks=main.querySelectorAll('.k'),at=new Map(),secAt=new Map(),byLabel=new Map(),\n"
    "names=new Array(ks.length),labels,i,j,t;\n"
    "lists=main.querySelectorAll('.index');secs=main.querySelectorAll('section');\n"
    "letters=bar?bar.querySelectorAll('nav li'):[];\n"
    "n=ks.length;kel=ks;item=new Array(n);up=new Int32Array(n);list=new Int32Array(n);listAt=new Map();\n"
    "secOf=new Int32Array(lists.length);lo=new Int32Array(lists.length).fill(n);\n"
    "hi=new Int32Array(lists.length);secLetter=new Int32Array(secs.length).fill(-1);\n"
    "for(j=0;j<letters.length;j++)byLabel.set(letters[j].textContent,j);\n"
    "for(j=0;j<secs.length;j++){secAt.set(secs[j],j);var h=secs[j].querySelector('h2');\n"
    "if(h&&byLabel.has(h.textContent))secLetter[j]=byLabel.get(h.textContent);}\n"
    "for(j=0;j<lists.length;j++){listAt.set(lists[j],j);var g=lists[j].parentElement;\n"
    "secOf[j]=secAt.has(g)?secAt.get(g):-1;}\n"
    "for(i=0;i<n;i++){var li=ks[i].parentElement,l=li.parentElement,p=l.parentElement;\n"
    "item[i]=li;at.set(li,i);names[i]=ks[i].textContent;up[i]=at.has(p)?at.get(p):-1;\n"
    "list[i]=up[i]>=0?list[up[i]]:listAt.has(l)?listAt.get(l):-1;\n"
    "if(list[i]>=0){lo[list[i]]=Math.min(lo[list[i]],i);hi[list[i]]=i+1;}}\n"
    "topics=main.querySelectorAll('.topics>li');tFrom=new Int32Array(n);tTo=new Int32Array(n);\n"
    "labels=new Array(topics.length);\n"
    "for(t=0;t<topics.length;t++){i=at.get(topics[t].parentElement.parentElement);labels[t]=topics[t]."
    "textContent;\n"
    "if(i===undefined)continue;if(tTo[i]===0)tFrom[i]=t;tTo[i]=t+1;}\n"
    "text=foldAll(names);titles=foldAll(labels);\n"
    "s=new Uint8Array(n);on=new Uint8Array(n).fill(1);path=new Int32Array(n);\n"
    "dirty=new Uint8Array(lists.length);marked=new Int32Array(lists.length);\n"
    "lSeen=new Uint8Array(lists.length);lOn=new Uint8Array(lists.length).fill(1);\n"
    "lCount=new Int32Array(lists.length);sSeen=new Uint8Array(secs.length);\n"
    "sOn=new Uint8Array(secs.length).fill(1);lSeenL=new Uint8Array(letters.length);}\n"
    "function foldAll(texts){var all=fold(texts.join('\\n')).split('\\n');\n"
    "return all.length===texts.length?all:texts.map(fold);}\n"
    "function show(i){if(s[i]!==on[i]&&(up[i]<0||s[up[i]])){on[i]=s[i];item[i].hidden=!s[i];}}\n"
    "function textNode(e){while(e&&e.nodeType!==3)e=e.firstChild;return e;}\n"
    "function foldMap(node){var m=folded.get(node),c,f,k,at=0;if(m)return m;m={f:'',from:[],to:[]};\n"
    "for(c of node.data){f=chars.get(c);if(f===undefined){f=fold(c);chars.set(c,f);}\n"
    "for(k=0;k<f.length;k++){m.from.push(at);m.to.push(at+c.length);}m.f+=f;at+=c.length;}\n"
    "folded.set(node,m);return m;}\n"
    "function markText(e){var node=textNode(e),m,j,p;if(!node)return;m=foldMap(node);\n"
    "for(j=0;j<q.length;j++)for(p=m.f.indexOf(q[j]);p>=0;p=m.f.indexOf(q[j],p+q[j].length)){\n"
    "marks.add(new StaticRange({startContainer:node,startOffset:m.from[p],endContainer:node,\n"
    "endOffset:m.to[p+q[j].length-1]}));}}\n"
    "function mark(j){if(!marks||!q.length||marked[j]===gen)return;marked[j]=gen;\n"
    "for(var i=lo[j];i<hi[j];i++)if(s[i]){markText(kel[i]);for(var "
    "t=tFrom[i];t<tTo[i];t++)markText(topics[t]);}}\n"
    "function apply(j){dirty[j]=0;for(var i=lo[j];i<hi[j];i++)show(i);}\n"
    "function flush(deadline){idle=0;\n"
    "var end=performance.now()+Math.max(deadline?deadline.timeRemaining():0,5);\n"
    "for(var j=0;j<lists.length;j++)if(dirty[j]){apply(j);if(near.has(lists[j]))mark(j);\n"
    "if(performance.now()>end){idle=later(flush);return;}}\n"
    "main.removeAttribute('aria-busy');}\n"
    "function viewed(){var laid=[],a=0,b,j;\n"
    "for(j=0;j<lists.length;j++)if(secOf[j]<0||sOn[secOf[j]])laid.push(j);\n"
    "for(b=laid.length;a<b;){j=(a+b)>>1;\n"
    "if(lists[laid[j]].getBoundingClientRect().bottom>0)b=j;else a=j+1;}\n"
    "return a<laid.length?laid[a]:lists.length;}\n"
    "function holds(t,need){for(var "
    "j=0;j<q.length;j++)if(need>>j&1?t.indexOf(q[j])<0:!need&&t.indexOf(q[j])>=0)\n"
    "return !need;return !!need;}\n"
    "function say(count){var t='',form='other';\n"
    "if(count===0)t=status.dataset.none||'';\n"
    "else if(count>0){if(plural)form=plural.select(count);\n"
    "t=(status.dataset[form]||status.dataset.other||'').replace('{n}',number?number.format(count):count);}\n"
    "if(status.textContent!==t)status.textContent=t;}\n"
    "function keep(){clearTimeout(urlTimer);urlTimer=setTimeout(function(){try{var u=new "
    "URL(location.href);\n"
    "if(box.value.trim())u.searchParams.set('q',box.value);else u.searchParams.delete('q');\n"
    "if(u.href!==location.href)history.replaceState(history.state,'',u.href);}catch(e){}},300);}\n"
    "function run(){if(n<0)build();\n"
    "var words=fold(box.value).split(/\\s+/).filter(function(w,k,all){return "
    "w&&all.indexOf(w)===k;}).slice(0,30),\n"
    "key=words.join(' '),all=(1<<words.length)-1,i,j,k,c,b,count=0,at;\n"
    "if(key===last)return;last=key;q=words;gen++;if(marks)marks.clear();\n"
    "at=viewed();lSeen.fill(0);lCount.fill(0);sSeen.fill(0);lSeenL.fill(0);\n"
    "for(i=0;i<n;i++){var t=text[i];b=0;for(j=0;j<q.length;j++)if(t.indexOf(q[j])>=0)b|=1<<j;\n"
    "c=(path[i]=(up[i]>=0?path[up[i]]:0)|b)===all&&(b||!q.length);\n"
    "for(k=tFrom[i];!c&&k<tTo[i];k++)c=holds(titles[k],all&~path[i]);\n"
    "if(c)count++;s[i]=c||(up[i]>=0&&s[up[i]])?1:0;}\n"
    "for(i=n-1;i>=0;i--)if(s[i]){if(up[i]>=0)s[up[i]]=1;\n"
    "if(list[i]>=0)lSeen[list[i]]=1,lCount[list[i]]++;}\n"
    "for(j=0;j<lists.length;j++){dirty[j]=lSeen[j];if(lSeen[j]&&secOf[j]>=0)sSeen[secOf[j]]=1;}\n"
    "for(j=0;j<lists.length;j++)if(dirty[j]&&near.has(lists[j]))apply(j),mark(j);\n"
    "for(c=0,j=at;j<lists.length&&c<want;j++)if(lSeen[j])apply(j),mark(j),c+=lCount[j];\n"
    "for(c=0,j=at-1;j>=0&&c<want;j--)if(lSeen[j])apply(j),mark(j),c+=lCount[j];\n"
    "for(c=0,j=lists.length-1;j>=0&&c<want;j--)if(lSeen[j])apply(j),mark(j),c+=lCount[j];\n"
    "for(j=0;j<lists.length;j++)if(lSeen[j]!==lOn[j]&&(secOf[j]<0||sSeen[secOf[j]])){\n"
    "lOn[j]=lSeen[j];lists[j].hidden=!lSeen[j];}\n"
    "for(j=0;j<secs.length;j++){if(sSeen[j]!==sOn[j]){sOn[j]=sSeen[j];secs[j].hidden=!sSeen[j];}\n"
    "if(sSeen[j]&&secLetter[j]>=0)lSeenL[secLetter[j]]=1;}\n"
    "for(j=0;j<letters.length;j++)if(letters[j].hidden===!!lSeenL[j])letters[j].hidden=!lSeenL[j];\n"
    "say(q.length?count:-1);\n"
    "if(dirty.indexOf(1)>=0){main.setAttribute('aria-busy','true');if(!idle)idle=later(flush);}}\n"
    "box.addEventListener('focus',function(){if(n<0)build();});\n"
    "box.addEventListener('input',function(){run();keep();});\n"
    "d.addEventListener('keydown',function(e){var t=e.target;\n"
    "if(e.key!=='/'||e.ctrlKey||e.metaKey||e.altKey||e.defaultPrevented||t.isContentEditable||\n"
    "(t.closest&&t.closest('input,textarea,select')))return;\n"
    "e.preventDefault();box.focus();box.select();});\n"
    "var given=new URLSearchParams(location.search).get('q');\n"
    "if(given&&!box.value)box.value=given;\n"
    "box.parentElement.hidden=false;if(box.value)run();\n"
    "})();\n";

// The ids of the page's own elements, which no keyword may take.
inline constexpr std::string_view kPageOwnIds[] = {"filter", "status"};

}  // namespace quorvel::html5
