// The chat window's bridge to its pages. The program injects it, with qwebchannel.js, into a
// world of its own (isolated from the page's scripts); the page's content cannot reach it, and
// the messages it posts reach the program through the channel registered for that world only.
// Running it again on the same page changes nothing.
(function () {
    'use strict';
    if (window.BreltoERPGeneciagScripts)
        return;

    var canal = null;
    var pendientes = [];

    // A message to the program: a JSON object with "type" and, for a deletion, "questionId".
    function enviar(mensaje) {
        var texto = JSON.stringify(mensaje);
        if (canal)
            canal.Mensaje(texto);
        else
            pendientes.push(texto);
    }

    if (typeof QWebChannel === 'function' && window.qt && qt.webChannelTransport) {
        new QWebChannel(qt.webChannelTransport, function (conexion) {
            canal = conexion.objects.puenteChatIA || null;
            if (!canal)
                return;
            while (pendientes.length)
                canal.Mensaje(pendientes.shift());
        });
    }

    var kMargenSuperior = 24;

    function preguntas() {
        return Array.prototype.slice.call(document.querySelectorAll('.ai-question'));
    }

    function arriba(elemento) {
        return elemento.getBoundingClientRect().top;
    }

    function desplazarA(elemento, instantaneo) {
        var destino = window.pageYOffset + arriba(elemento) - kMargenSuperior;
        window.scrollTo({top: Math.max(0, destino), behavior: instantaneo ? 'auto' : 'smooth'});
    }

    // The heading that holds a question, or the question itself.
    function cabecera(pregunta) {
        var h = pregunta.closest('h1, h2, h3, h4, h5, h6');
        return h || pregunta;
    }

    function alternar(boton, conPanel, mostrar, ocultar) {
        var id = boton.getAttribute('data-target');
        var objetivo = id ? document.getElementById(id) : null;
        if (!objetivo)
            return;
        var panel = conPanel ? objetivo.parentElement : null;
        var oculto = (panel || objetivo).style.display === 'none';
        if (panel)
            panel.style.display = oculto ? 'block' : 'none';
        objetivo.style.display = oculto ? 'block' : 'none';
        boton.textContent = oculto ? ocultar : mostrar;
    }

    var puente = {
        print: function () {
            window.print();
        },
        navigateToQuestion: function (direccion) {
            var lista = preguntas();
            if (!lista.length)
                return;
            var marca = kMargenSuperior + 1;
            var elegida = null;
            if (direccion === 'first') {
                elegida = lista[0];
            } else if (direccion === 'last') {
                elegida = lista[lista.length - 1];
            } else if (direccion === 'next') {
                for (var i = 0; i < lista.length && !elegida; ++i) {
                    if (arriba(lista[i]) > marca + 2)
                        elegida = lista[i];
                }
                elegida = elegida || lista[lista.length - 1];
            } else {
                for (var j = lista.length - 1; j >= 0 && !elegida; --j) {
                    if (arriba(lista[j]) < marca - 2)
                        elegida = lista[j];
                }
                elegida = elegida || lista[0];
            }
            desplazarA(elegida, false);
        },
        toggleSql: function (boton) {
            alternar(boton, true, 'Mostrar SQL', 'Ocultar SQL');
        },
        toggleTokenUsage: function (boton) {
            alternar(boton, false, 'Mostrar Info', 'Ocultar Info');
        },
        // Only the last question goes: a button of an earlier one (the question it lies in,
        // or the last one before it) does nothing.
        deleteQuestion: function (boton) {
            var lista = preguntas();
            if (!lista.length)
                return;
            var ultima = lista[lista.length - 1];
            if (boton && boton.nodeType === 1) {
                var suya = null;
                for (var k = 0; k < lista.length; ++k) {
                    var posicion = lista[k].compareDocumentPosition(boton);
                    if (lista[k] === boton || (posicion & Node.DOCUMENT_POSITION_CONTAINED_BY) ||
                        (posicion & Node.DOCUMENT_POSITION_FOLLOWING))
                        suya = lista[k];
                }
                if (suya !== ultima)
                    return;
            }
            var id = ultima.getAttribute('data-question-id');
            if (!id)
                return;
            var inicio = cabecera(ultima);
            var nodo = inicio;
            while (nodo) {
                var siguiente = nodo.nextElementSibling;
                if (nodo !== inicio &&
                    (nodo.id === 'final-documento' || nodo.querySelector && nodo.querySelector('.ai-question')))
                    break;
                nodo.parentNode.removeChild(nodo);
                nodo = siguiente;
            }
            enviar({type: 'delete-question', questionId: id});
        },
        scrollToLastQuestion: function (instantaneo) {
            var lista = preguntas();
            if (!lista.length) {
                window.scrollTo({top: document.body ? document.body.scrollHeight : 0,
                                 behavior: instantaneo ? 'auto' : 'smooth'});
                return;
            }
            desplazarA(lista[lista.length - 1], instantaneo);
        }
    };
    window.BreltoERPGeneciagScripts = puente;

    window.addEventListener('beforeprint', function () { enviar({type: 'print-start'}); });
    window.addEventListener('afterprint', function () { enviar({type: 'print-end'}); });

    // The page's buttons carry no script of their own (the page's policy runs none): their
    // clicks are served here.
    document.addEventListener('click', function (evento) {
        var objetivo = evento.target && evento.target.closest ? evento.target : null;
        if (!objetivo)
            return;
        var boton = objetivo.closest('.ai-sql-toggle[data-target]');
        if (boton) {
            evento.preventDefault();
            puente.toggleSql(boton);
            return;
        }
        boton = objetivo.closest('.ai-token-toggle[data-target]');
        if (boton) {
            evento.preventDefault();
            puente.toggleTokenUsage(boton);
            return;
        }
        boton = objetivo.closest('.ai-delete-question');
        if (boton) {
            evento.preventDefault();
            puente.deleteQuestion(boton);
        }
    }, true);
})();
