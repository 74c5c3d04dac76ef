// Last of the page's scripts: every app has registered.
window.vantorel.log('ui router ready');
